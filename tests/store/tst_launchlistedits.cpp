/*
 * Checks the rules for editing a launch list: which item checkLaunchItem refuses, with which field
 * and message, and what the list holds and which index is selected after an add, a change or a
 * delete. Qt Test runs the private slots as tests, and a slot ending in _data fills the table that
 * its namesake then runs through row by row. Every case builds its own LaunchList, so none relies
 * on what another left behind.
 */
#include "store/LaunchListEdits.h"

#include <QTest>

class TestLaunchListEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRefusalWins_data();
    void firstRefusalWins();
    void fullListRefusesOnlyANewItem();
    void editsAndTheSelectionThatFollows_data();
    void editsAndTheSelectionThatFollows();
};

namespace {

// Item n gets the description n and sits at index n - 1 when the list starts empty: fill(list, 3)
// gives 1, 2, 3.
void fill(LaunchList &list, int count)
{
    for (int n = 1; n <= count; ++n)
        list.append({QString::number(n), QStringLiteral("/bin/%1").arg(n), QStringLiteral("/d")});
}

QStringList descriptions(const LaunchList &list)
{
    QStringList all;
    for (int i = 0; i < list.count(); ++i)
        all << list.description(i);
    return all;
}

} // namespace

void TestLaunchListEdits::firstRefusalWins_data()
{
    // Several rows leave later fields empty as well, so they fix the order of the checks and not
    // just the messages: description, then program, then directory, and only the first fault is
    // reported.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<int>("field"); // -1: accepted
    QTest::addColumn<QString>("message");
    QTest::newRow("all empty: the description first")
        << ""
        << ""
        << "" << int(ItemField::Description)
        << "You must specify an item description.\r\n\r\nExample: Control Panel";
    QTest::newRow("comma in the description, before an empty path")
        << "a,b"
        << ""
        << "" << int(ItemField::Description) << "The item description can't contain a comma.";
    QTest::newRow("empty path") << "A"
                                << ""
                                << "" << int(ItemField::Program)
                                << "You must specify a path and filename.\r\n\r\nExample: /usr/bin/xterm";
    QTest::newRow("comma in the path")
        << "A"
        << "/bin/a,b"
        << "" << int(ItemField::Program) << "The path and filename can't contain a comma.";
    QTest::newRow("empty directory")
        << "A"
        << "/bin/a"
        << "" << int(ItemField::Directory)
        << "You must specify the program's working directory.\r\n\r\nExample: /home/ada";
    QTest::newRow("a comma in the directory is kept") << "A"
                                                      << "/bin/a"
                                                      << "/d,e" << -1 << "";
    QTest::newRow("blanks are text") << " "
                                     << " "
                                     << " " << -1 << "";
}

void TestLaunchListEdits::firstRefusalWins()
{
    QFETCH(QString, description);
    QFETCH(QString, program);
    QFETCH(QString, directory);
    QFETCH(int, field);
    QFETCH(QString, message);
    qputenv("HOME", "/home/ada"); // the working directory's example is the user's home
    LaunchList list;
    fill(list, 2);
    // The last argument says that the item is new. With 2 items the list has room, so a refusal
    // here can only come from the item's text.
    const std::optional<ItemRefusal> refusal = checkLaunchItem({description, program, directory}, list, true);
    if (field < 0) {
        QCOMPARE(refusal, std::nullopt);
        return;
    }
    // QVERIFY leaves the test when it fails, so an empty optional is not dereferenced below.
    QVERIFY(refusal);
    QCOMPARE(int(refusal->field), field);
    QCOMPARE(refusal->message, message);
}

void TestLaunchListEdits::fullListRefusesOnlyANewItem()
{
    LaunchList list;
    // Identical entries will do, since the limit is on the number of items, not on distinct ones.
    list.append(LaunchList::StoredItems::fromValues(
        std::vector<QString>(LaunchList::maxCount, QStringLiteral("A,/bin/a,/d"))));
    QVERIFY(list.isFull());
    const LaunchItem item{QStringLiteral("B"), QStringLiteral("/bin/b"), QStringLiteral("/d")};
    QCOMPARE(checkLaunchItem(item, list, true),
             std::optional<ItemRefusal>(
                 {ItemField::Description,
                  QStringLiteral("The launch list is full: it holds at most 32767 items.")}));
    // With false the item stands for a change to an existing one, which does not make the list
    // longer, so a full list must accept it.
    QCOMPARE(checkLaunchItem(item, list, false), std::nullopt);
    // A faulty item is refused for its fault first.
    QCOMPARE(checkLaunchItem({}, list, true)->message.left(37),
             QStringLiteral("You must specify an item description."));
}

void TestLaunchListEdits::editsAndTheSelectionThatFollows_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index"); // the item edited, or the selection when adding
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selected");
    QTest::newRow("add keeps the selection") << "add" << 3 << 1 << QStringList{"1", "2", "3", "new"} << 1;
    QTest::newRow("add with nothing selected") << "add" << 0 << -1 << QStringList{"new"} << -1;
    // In the replace and delete rows the selection is the edited index, capped at the last item
    // left after the removal and before any append. With 3 items, index 0 leaves two and stays 0,
    // while index 2 is capped to 1. A single item leaves none, which gives -1 even though the
    // changed item is then in the list.
    QTest::newRow("change moves the item last") << "replace" << 3 << 0 << QStringList{"2", "3", "new"} << 0;
    QTest::newRow("change of the last") << "replace" << 3 << 2 << QStringList{"1", "2", "new"} << 1;
    QTest::newRow("change of the only one") << "replace" << 1 << 0 << QStringList{"new"} << -1;
    QTest::newRow("delete: the next takes its place")
        << "delete" << 5 << 2 << QStringList{"1", "2", "4", "5"} << 2;
    QTest::newRow("delete the last: the new last") << "delete" << 3 << 2 << QStringList{"1", "2"} << 1;
    QTest::newRow("delete the only one") << "delete" << 1 << 0 << QStringList{} << -1;
}

void TestLaunchListEdits::editsAndTheSelectionThatFollows()
{
    QFETCH(QString, edit);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QStringList, after);
    QFETCH(int, selected);
    LaunchList list;
    fill(list, count);
    const LaunchItem item{QStringLiteral("new"), QStringLiteral("/bin/new"), QStringLiteral("/d")};
    // An edit name other than add or replace ends up as a delete, so a new kind of row needs its
    // own branch here.
    const int selection = edit == u"add"       ? addLaunchItem(list, item, index)
                          : edit == u"replace" ? replaceLaunchItem(list, index, item)
                                               : deleteLaunchItem(list, index);
    QCOMPARE(descriptions(list), after);
    QCOMPARE(selection, selected);
}

QTEST_MAIN(TestLaunchListEdits)
#include "tst_launchlistedits.moc"
