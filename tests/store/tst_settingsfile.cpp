/*
 * Checks how the Settings section is read and written: the numbered Launch keys that hold the
 * launch list, and ConfirmDeletes. The file tests put exact bytes into a TestHome and load them;
 * those that save then compare the whole file with the expected bytes. A load reports the last
 * list index it filled, and a save needs that number to tell the keys it may delete from later
 * ones that must stay. Some tests call readSettingsFile and writeSettingsFile directly, others go
 * through LoadSettings and SaveSettings, which share a Cycle.
 */
#include "core/Cycle.h"
#include "store/SettingsFile.h"

#include "core/Settings.h"
#include "core/SharedState.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "support/TestHome.h"

#include <QTest>

namespace {

// Both ends are included: launchLines(4, 5) gives Launch4=Item 4,/bin/p4,/d and the same for 5,
// each ending in a line feed. When from is above to, the result is empty.
QByteArray launchLines(int from, int to)
{
    QByteArray out;
    for (int n = from; n <= to; ++n)
        out += "Launch" + QByteArray::number(n) + "=Item " + QByteArray::number(n) + ",/bin/p" +
               QByteArray::number(n) + ",/d\n";
    return out;
}

// Must stay in step with launchLines: tests append these items and expect the saved file to hold
// the text launchLines gives for the same number.
LaunchItem numbered(int n)
{
    return {QStringLiteral("Item %1").arg(n), QStringLiteral("/bin/p%1").arg(n), QStringLiteral("/d")};
}

// Reads the file into list as a load does; the items stay in what it gives too.
SettingsFileContents readInto(Init &init, LaunchList &list)
{
    SettingsFileContents read = readSettingsFile(init);
    list.append(LaunchList::StoredItems(read.items));
    return read;
}

// Saves the way the configuration dialog's OK does, with the list changed.
Outcome saveChangedList(Cycle &cycle, Init &init, const LaunchList &list)
{
    // The flag is set before each save, so the helper does not depend on what an earlier save did
    // to it. Passing the cycle's own gConfirmDeletes hands over an unchanged value, and the files
    // expected by the callers have no ConfirmDeletes line.
    cycle.gListChanged = kTrue;
    return SaveSettings(cycle, init, list, cycle.gConfirmDeletes);
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
    Cycle mCycle;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so what one row loads or
    // saves through mCycle does not reach the next.
    void init() { mCycle = Cycle{}; }
    void launchValueSplitsAtFirstTwoCommas_data();
    void launchValueSplitsAtFirstTwoCommas();
    void loadStopsAtFirstMissingOrEmptyKey_data();
    void loadStopsAtFirstMissingOrEmptyKey();
    void confirmDeletesIsA16BitInteger_data();
    void confirmDeletesIsA16BitInteger();
    void loadStopsAt32767Items();
    void saveWritesAndDeletesLaunchKeys_data();
    void saveWritesAndDeletesLaunchKeys();
    void laterSaveDeletesWhatAnEarlierSaveWrote();
    void keysThisRunNeverLoadedStay_data();
    void keysThisRunNeverLoadedStay();
    void onlyWhatIsAskedIsWritten();
};

void TestSettingsFile::launchValueSplitsAtFirstTwoCommas_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("directory");
    QTest::newRow("three fields") << "Control Panel,C:\\WINDOWS\\WINFILE.EXE,C:\\WINDOWS"
                                  << "Control Panel"
                                  << "C:\\WINDOWS\\WINFILE.EXE"
                                  << "C:\\WINDOWS";
    // Only the first two commas separate fields. The directory is everything after the second one,
    // so it may hold commas itself, here C,D.
    QTest::newRow("commas in the directory") << "A,B,C,D"
                                             << "A"
                                             << "B"
                                             << "C,D";
    QTest::newRow("just two commas") << ",,"
                                     << ""
                                     << ""
                                     << "";
    QTest::newRow("ends with second comma") << "A,B,"
                                            << "A"
                                            << "B"
                                            << "";
    QTest::newRow("begins with comma") << ",B,C"
                                       << ""
                                       << "B"
                                       << "C";
    // Missing commas are no error: the text fills the fields from the left and the rest are empty.
    QTest::newRow("no comma") << "Notepad"
                              << "Notepad"
                              << ""
                              << "";
    QTest::newRow("one comma") << "Notepad,/usr/bin/gedit"
                               << "Notepad"
                               << "/usr/bin/gedit"
                               << "";
}

void TestSettingsFile::launchValueSplitsAtFirstTwoCommas()
{
    QFETCH(QString, value);
    QFETCH(QString, description);
    QFETCH(QString, program);
    QFETCH(QString, directory);
    LaunchList list;
    list.append(LaunchList::StoredItems::fromValues({value}));
    const LaunchItem item = list.at(0);
    // The description can be had from the list directly or from the whole item, and both ways must
    // split the value alike.
    QCOMPARE(list.description(0), description);
    QCOMPARE(item.description, description);
    QCOMPARE(item.program, program);
    QCOMPARE(item.directory, directory);
    // Saved back, it has all three fields.
    QCOMPARE(list.storedValue(0), formatLaunchValue(item));
}

void TestSettingsFile::loadStopsAtFirstMissingOrEmptyKey_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("descriptions");
    QTest::newRow("no file") << QByteArray() << QStringList{};
    // Launch3 is missing, so the load ends there and Launch4 is not reached although it is well
    // formed.
    QTest::newRow("gap after 2") << QByteArray("[Settings]\nLaunch1=a,,\nLaunch2=b,,\nLaunch4=d,,\n")
                                 << QStringList{"a", "b"};
    QTest::newRow("empty Launch1") << QByteArray("[Settings]\nLaunch1=\nLaunch2=b,,\n") << QStringList{};
    // Keys are looked up by number: 1 and 2 are found whatever their place in the file, then 3 is
    // missing, so Launch10 is left out.
    QTest::newRow("order of numbers, not of lines")
        << QByteArray("[Settings]\nLaunch2=b,,\nLaunch10=j,,\nLaunch1=a,,\n") << QStringList{"a", "b"};
    QTest::newRow("leading zero is another key") << QByteArray("[Settings]\nLaunch01=a,,\n") << QStringList{};
}

void TestSettingsFile::loadStopsAtFirstMissingOrEmptyKey()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, descriptions);
    TestHome home;
    // An empty column means that no settings file is written at all, which must load as an empty
    // list.
    if (!file.isEmpty())
        home.writeIni(file);
    Init init;
    LaunchList list;
    const SettingsFileContents loaded = readInto(init, list);
    QStringList got;
    for (int i = 0; i < list.count(); ++i)
        got << list.at(i).description;
    QCOMPARE(got, descriptions);
    // The index counts from 0, so two loaded items give 1 and an empty load gives -1.
    QCOMPARE(loaded.lastLoadedIndex, qint16(descriptions.size() - 1));
}

void TestSettingsFile::confirmDeletesIsA16BitInteger_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected"); // 99: not an integer
    QTest::newRow("0") << QByteArray("ConfirmDeletes=0") << 0;
    QTest::newRow("-1") << QByteArray("ConfirmDeletes=-1") << -1;
    QTest::newRow("5") << QByteArray("ConfirmDeletes=5") << 5;
    QTest::newRow("blanks") << QByteArray("ConfirmDeletes=\" 7 \"") << 7;
    QTest::newRow("missing") << QByteArray() << 99;
    QTest::newRow("empty") << QByteArray("ConfirmDeletes=") << 99;
    QTest::newRow("word") << QByteArray("ConfirmDeletes=yes") << 99;
    // One above the 16-bit maximum counts as no integer; it must not wrap round to -32768.
    QTest::newRow("too big") << QByteArray("ConfirmDeletes=32768") << 99;
    QTest::newRow("largest") << QByteArray("ConfirmDeletes=32767") << 32767;
    QTest::newRow("smallest") << QByteArray("ConfirmDeletes=-32768") << -32768;
}

void TestSettingsFile::confirmDeletesIsA16BitInteger()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    TestHome home;
    // The Taskman.exe line lets the test see that the section was read even in rows where
    // ConfirmDeletes gives no value.
    home.writeIni("[Settings]\nTaskman.exe=top\n" + line + "\n");
    Init init;
    LaunchList list;
    const SettingsFileContents loaded = readInto(init, list);
    QCOMPARE(loaded.taskManager, QStringLiteral("top"));
    // No row has 99 as a real value, so it can stand for an empty optional.
    QCOMPARE(loaded.confirmDeletes.value_or(99), expected);
}

void TestSettingsFile::loadStopsAt32767Items()
{
    TestHome home;
    // The file has 32769 unbroken keys, two more than fit, so it is the limit that ends the load
    // and not a gap.
    home.writeIni("[Settings]\n" + launchLines(1, LaunchList::maxCount + 2));
    Init init;
    LaunchList list;
    const SettingsFileContents loaded = readInto(init, list);
    QCOMPARE(list.count(), LaunchList::maxCount);
    // The last index is one less than the count and still fits a qint16, whose maximum is 32767.
    QCOMPARE(loaded.lastLoadedIndex, qint16(32766));
    // A full list turns the item down through the return value and stays as it was.
    QVERIFY(!list.append(numbered(0)));
    QCOMPARE(list.count(), LaunchList::maxCount);
}

void TestSettingsFile::saveWritesAndDeletesLaunchKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("removeFromFront"); // items deleted from the loaded list
    QTest::addColumn<int>("add");             // items appended after that
    QTest::addColumn<QByteArray>("after");

    const QByteArray head = "[Settings]\n";
    // The remaining items move up to Launch1 to Launch3, and Launch4 and Launch5, which were
    // loaded but are no longer needed, are deleted.
    QTest::newRow("5 items, delete 2")
        << head + launchLines(1, 5) << 2 << 0
        << head + "Launch1=Item 3,/bin/p3,/d\nLaunch2=Item 4,/bin/p4,/d\nLaunch3=Item 5,/bin/p5,/d\n";
    // The section header stays even when its last key goes.
    QTest::newRow("5 items, delete all") << head + launchLines(1, 5) << 5 << 0 << head;
    QTest::newRow("3 items, add 2") << head + launchLines(1, 3) << 0 << 2
                                    << head + launchLines(1, 3) +
                                           "Launch4=Item 1,/bin/p1,/d\nLaunch5=Item 2,/bin/p2,/d\n";
    QTest::newRow("gap: Launch4 untouched") << head + launchLines(1, 2) + "Launch4=x,y,z\n"
                                            << 0 << 0 << head + launchLines(1, 2) + "Launch4=x,y,z\n";
    // The load stopped after index 1, so Launch2 is this run's to delete once one item is left,
    // while Launch4 was never loaded and must survive.
    QTest::newRow("gap: Launch4 untouched after delete")
        << head + launchLines(1, 2) + "Launch4=x,y,z\n"
        << 1 << 0 << head + "Launch1=Item 2,/bin/p2,/d\nLaunch4=x,y,z\n";
    QTest::newRow("no keys, add none") << QByteArray() << 0 << 0 << QByteArray();
    // This and the next row cross from one digit to two and from two to three, where sorting the
    // keys as text would put Launch10 before Launch2.
    QTest::newRow("10 items") << QByteArray() << 0 << 10 << head + launchLines(1, 10);
    QTest::newRow("100 items") << QByteArray() << 0 << 100 << head + launchLines(1, 100);
}

void TestSettingsFile::saveWritesAndDeletesLaunchKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(int, removeFromFront);
    QFETCH(int, add);
    QFETCH(QByteArray, after);
    TestHome home;
    if (!before.isEmpty())
        home.writeIni(before);
    Init init;
    LaunchList list;
    const SettingsFileContents loaded = readInto(init, list);
    for (int i = 0; i < removeFromFront; ++i)
        list.removeAt(0);
    for (int i = 1; i <= add; ++i)
        list.append(numbered(i));
    // In braces: no ConfirmDeletes value to write, the launch list to be written, and the last
    // index the load filled, which bounds the keys that may be deleted.
    QVERIFY(writeSettingsFile(init, list, {std::nullopt, true, loaded.lastLoadedIndex}).ok);
    QCOMPARE(home.readIni(), after);
}

void TestSettingsFile::laterSaveDeletesWhatAnEarlierSaveWrote()
{
    // 3 items, add 2, save; delete 2, save: Launch4 and Launch5 must go, though the
    // list was 3 long at start-up. A key another program added stays: not this run's.
    TestHome home;
    home.writeIni("[Settings]\n" + launchLines(1, 3));
    Init init;
    LaunchList list;
    // The load and both saves share mCycle, init and list, because the second save has to know how
    // far the first one wrote.
    LoadSettings(mCycle, init, list);
    list.append(numbered(4));
    list.append(numbered(5));
    QVERIFY(saveChangedList(mCycle, init, list).ok);
    QCOMPARE(home.readIni(), "[Settings]\n" + launchLines(1, 5));

    home.writeIni("[Settings]\n" + launchLines(1, 6)); // another program's Launch6
    // The higher index goes first: removing 3 first would move the last item down to 3 and leave
    // nothing at 4.
    list.removeAt(4);
    list.removeAt(3);
    QVERIFY(saveChangedList(mCycle, init, list).ok);
    QCOMPARE(home.readIni(), "[Settings]\n" + launchLines(1, 3) + launchLines(6, 6));

    Init fresh;
    LaunchList reloaded;
    // Launch4 is gone, so a new load stops after three items and does not reach Launch6.
    readInto(fresh, reloaded);
    QCOMPARE(reloaded.count(), 3);
}

void TestSettingsFile::keysThisRunNeverLoadedStay_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("removeFromFront");
    QTest::addColumn<int>("add");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("loadedNextTime");
    const QByteArray head = "[Settings]\n";
    // Item n moves to Launch n-1 and Launch32767 goes; Launch32768 and on stay as they were.
    QByteArray shifted = head;
    // Key and item numbers differ by one here, from Launch1=Item 2 to Launch32766=Item 32767, so
    // launchLines cannot build these lines.
    for (int n = 2; n <= 32767; ++n)
        shifted += "Launch" + QByteArray::number(n - 1) + "=Item " + QByteArray::number(n) + ",/bin/p" +
                   QByteArray::number(n) + ",/d\n";
    // Of 32800 keys 32767 are loaded, and deleting one leaves 32766 items. Launch32767 is removed,
    // and that gap is where the next load stops, short of the kept Launch32768.
    QTest::newRow("past 32767: one deleted")
        << head + launchLines(1, 32800) << 1 << 0 << shifted + launchLines(32768, 32800) << 32766;
    // The empty Launch1 makes the load take nothing, so Launch2 is not this run's. Filling Launch1
    // closes the gap, and the next load finds both.
    QTest::newRow("after an empty Launch1: one added")
        << head + "Launch1=\nLaunch2=B,/bin/b,/d\n"
        << 0 << 1 << head + "Launch1=Item 1,/bin/p1,/d\nLaunch2=B,/bin/b,/d\n"
        << 2;
}

void TestSettingsFile::keysThisRunNeverLoadedStay()
{
    QFETCH(QByteArray, before);
    QFETCH(int, removeFromFront);
    QFETCH(int, add);
    QFETCH(QByteArray, after);
    QFETCH(int, loadedNextTime);
    TestHome home;
    home.writeIni(before);
    Init init;
    LaunchList list;
    LoadSettings(mCycle, init, list);
    for (int i = 0; i < removeFromFront; ++i)
        list.removeAt(0);
    for (int i = 1; i <= add; ++i)
        list.append(numbered(i));
    QVERIFY(saveChangedList(mCycle, init, list).ok);
    QCOMPARE(home.readIni(), after);
    Init fresh;
    LaunchList reloaded;
    readInto(fresh, reloaded);
    QCOMPARE(reloaded.count(), loadedNextTime);
}

void TestSettingsFile::onlyWhatIsAskedIsWritten()
{
    TestHome home;
    // The line endings are mixed on purpose of the comparison: the header ends in CRLF and the
    // Launch lines in LF, so rewriting any line with another ending would show.
    const QByteArray before = "[Settings]\r\n" + launchLines(1, 2);
    home.writeIni(before);
    Init init;
    LaunchList list;
    const SettingsFileContents loaded = readInto(init, list);
    // With neither a value nor the list asked for, the write still succeeds and leaves each byte
    // as it was.
    QVERIFY(writeSettingsFile(init, list, {std::nullopt, false, loaded.lastLoadedIndex}).ok);
    QCOMPARE(home.readIni(), before);
    // Now only ConfirmDeletes is asked for: it is added at the end with CRLF, and the Launch lines
    // keep their LF.
    QVERIFY(writeSettingsFile(init, list, {qint16(0), false, loaded.lastLoadedIndex}).ok);
    QCOMPARE(home.readIni(), before + "ConfirmDeletes=0\r\n");
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
