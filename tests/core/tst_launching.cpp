/*
 * Checks how a launch reaches the shell and how the shell's result code becomes a message. Doubles
 * records shell calls and message boxes as strings in one ordered list, and the tests compare that
 * list. Each test sets a shell result or a task manager key on a fresh Cycle, then calls
 * LaunchTaskManager or LaunchSelectedItem. The last test also writes desktop entries to a
 * temporary folder and points the XDG variables there, to see which program is started when no key
 * is given.
 */
#include "core/Cycle.h"
#include "core/Launching.h"

#include "core/SharedState.h"
#include "store/LaunchList.h"
#include "support/Doubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestLaunching : public QObject {
    Q_OBJECT
private:
    Cycle mCycle;
    // Held by pointer so that cleanup() can end the doubles after a row and init() can make new
    // ones without the old events.
    std::unique_ptr<Doubles> mDoubles;

private Q_SLOTS:
    void init();
    void cleanup() { mDoubles.reset(); }
    void reportsEveryCode_data();
    void reportsEveryCode();
    void launchItemPassesItsFieldsWhole();
    void taskManagerStartsWithNoDirectory();
    void taskManagerWithoutAKeyIsTheDesktops_data();
    void taskManagerWithoutAKeyIsTheDesktops();
};

void TestLaunching::init()
{
    // QtTest runs init() before each data row on the same object, so a key set by one row would
    // otherwise reach the next.
    mCycle = Cycle{};
    // Set by hand because no test here loads settings; the expected box texts hold this same line
    // break.
    mCycle.gCRLF = QStringLiteral("\r\n");
    mDoubles = std::make_unique<Doubles>();
}

void TestLaunching::reportsEveryCode_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("line"); // empty: started, no report
    QTest::newRow("0") << 0 << "Insufficient system memory or corrupt program file.";
    QTest::newRow("1") << 1 << "Undefined Error 1";
    QTest::newRow("2") << 2 << "File not found.";
    QTest::newRow("3") << 3 << "Invalid path.";
    QTest::newRow("4") << 4 << "Undefined Error 4";
    QTest::newRow("5") << 5 << "Sharing or protection error.";
    QTest::newRow("6") << 6 << "Separate data segments are required for each task.";
    QTest::newRow("7") << 7 << "Undefined Error 7";
    QTest::newRow("8") << 8 << "Insuffiecient memory or resources to run program.";
    QTest::newRow("11") << 11 << "Invalid program file.";
    QTest::newRow("14") << 14 << "Unknown program file type.";
    QTest::newRow("16") << 16 << "Data segment error on loading second instance.";
    QTest::newRow("31") << 31 << "Undefined Error 31";
    // The boundary: 31 above still gives a box, 32 gives none.
    QTest::newRow("32 started") << 32 << "";
    QTest::newRow("32768 started") << 32768 << "";
    // The largest value the cast to quint16 keeps. Like 32768 it has the top bit set, so it would
    // be negative as a signed 16-bit number and look like a failure.
    QTest::newRow("65535 started") << 65535 << "";
}

void TestLaunching::reportsEveryCode()
{
    QFETCH(int, result);
    QFETCH(QString, line);
    mDoubles->shellResult = quint16(result);
    mCycle.gTaskManagerGiven = true;
    mCycle.gTaskManager = QStringLiteral("top");
    LaunchTaskManager(mCycle, 0);
    // After "Open" come the program, an empty field, the directory and 1. The key "top" without a
    // directory therefore gives "Open|top|||1".
    QStringList expected{"shell Open|top|||1"};
    // A failure puts the box between the shell call and "end": result 2 gives three events, result
    // 32 only two.
    if (!line.isEmpty())
        expected << "box Couldn't launch application...\r\n" + line + "|48|Zanfor 1.0";
    expected << "end";
    QCOMPARE(mDoubles->events, expected);
}

void TestLaunching::launchItemPassesItsFieldsWhole()
{
    LaunchList list;
    list.append({"one", "/bin/a", "/x"});
    list.append({"two", "/usr/bin/prog --with args", ""});
    // The index counts from 0, so 1 picks "two". Its command line stays in one field, spaces
    // included, and is not split into program and arguments.
    LaunchSelectedItem(mCycle, 0, list, 1);
    QCOMPARE(mDoubles->events, (QStringList{"shell Open|/usr/bin/prog --with args|||1", "end"}));
    // Events pile up in the double; without this the second comparison would still see the first
    // launch.
    mDoubles->events.clear();
    mDoubles->shellResult = 2;
    LaunchSelectedItem(mCycle, 0, list, 0);
    QCOMPARE(mDoubles->events,
             (QStringList{"shell Open|/bin/a||/x|1",
                          "box Couldn't launch application...\r\nFile not found.|48|Zanfor 1.0", "end"}));
}

void TestLaunching::taskManagerStartsWithNoDirectory()
{
    mCycle.gTaskManagerGiven = true;
    mCycle.gTaskManager.clear(); // an empty "Taskman.exe" key: the shell still gets the empty name
    mDoubles->shellResult = 2;
    LaunchTaskManager(mCycle, 0);
    QCOMPARE(mDoubles->events.value(0), QStringLiteral("shell Open||||1"));
    // Result 2 is a failure, so the shell call is followed by a box and "end".
    QCOMPARE(mDoubles->events.size(), 3);
}

// Folders of desktop entries as the data dirs of a desktop: "home" is XDG_DATA_HOME,
// "first" and "second" XDG_DATA_DIRS in that order. Each entry is folder/file and its
// [Desktop Entry] lines.
using Entries = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Entries)

void TestLaunching::taskManagerWithoutAKeyIsTheDesktops_data()
{
    QTest::addColumn<bool>("keyGiven");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("started"); // below the fixture's folder

    // Only an entry with both System and Monitor among its categories is expected to be found; the
    // one below with System alone is passed over.
    const QString monitor =
        QStringLiteral("Type=Application\nName=Monitor\nCategories=GTK;System;Monitor;\n");
    const QString systemOnly = QStringLiteral("Type=Application\nName=Tool\nCategories=System;\n");
    const QString hidden = QStringLiteral("Type=Application\nHidden=true\nCategories=System;Monitor;\n");
    const QString link = QStringLiteral("Type=Link\nCategories=System;Monitor;\n");
    QTest::newRow("the key as written") << true << "top" << Entries{{"second/tm.desktop", monitor}} << "top";
    QTest::newRow("an empty key as written") << true << "" << Entries{{"second/tm.desktop", monitor}} << "";
    QTest::newRow("no key, none installed")
        << false << "" << Entries{{"second/tool.desktop", systemOnly}} << "";
    QTest::newRow("no key, one installed")
        << false << "" << Entries{{"second/tool.desktop", systemOnly}, {"second/tm.desktop", monitor}}
        << "second/applications/tm.desktop";
    // The order of the folders outweighs the file names: z in "first" wins over a in "second".
    QTest::newRow("the earlier folder first")
        << false << "" << Entries{{"second/a.desktop", monitor}, {"first/z.desktop", monitor}}
        << "first/applications/z.desktop";
    QTest::newRow("the user's own before the system's")
        << false << "" << Entries{{"first/a.desktop", monitor}, {"home/b.desktop", monitor}}
        << "home/applications/b.desktop";
    // The hidden home/a.desktop also masks first/a.desktop, which has the same name, so the search
    // goes on to b in "second".
    QTest::newRow("hidden by the user: the next one")
        << false << ""
        << Entries{{"home/a.desktop", hidden}, {"first/a.desktop", monitor}, {"second/b.desktop", monitor}}
        << "second/applications/b.desktop";
    QTest::newRow("in a subfolder") << false << "" << Entries{{"second/x/tm.desktop", monitor}}
                                    << "second/applications/x/tm.desktop";
    QTest::newRow("not an application") << false << "" << Entries{{"second/tm.desktop", link}} << "";
}

void TestLaunching::taskManagerWithoutAKeyIsTheDesktops()
{
    QFETCH(bool, keyGiven);
    QFETCH(QString, key);
    QFETCH(Entries, entries);
    QFETCH(QString, started);

    const QTemporaryDir fixture;
    for (const auto &[where, lines] : entries) {
        // Splits at the first slash only: "second/x/tm.desktop" becomes
        // second/applications/x/tm.desktop below the fixture.
        const QString path = fixture.path() + u'/' + where.section(u'/', 0, 0) +
                             QStringLiteral("/applications/") + where.section(u'/', 1);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\n" + lines.toUtf8());
    }
    // Folders that no entry of the row names are never made, so the search also meets data folders
    // that do not exist.
    qputenv("XDG_DATA_HOME", QFile::encodeName(fixture.path() + QStringLiteral("/home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(fixture.path() + QStringLiteral("/first:") + fixture.path() +
                                               QStringLiteral("/second")));
    mCycle.gTaskManagerGiven = keyGiven;
    mCycle.gTaskManager = key;
    // A given key is expected exactly as written. A found entry is expected as a full path, and an
    // empty name stays empty instead of becoming the fixture's folder.
    const QString expected = keyGiven || started.isEmpty() ? started : fixture.path() + u'/' + started;
    QCOMPARE(taskManagerProgram(mCycle), expected);
    LaunchTaskManager(mCycle, 0);
    // Only the first event is compared, so the row does not depend on the result the shell double
    // gives.
    QCOMPARE(mDoubles->events.value(0), QStringLiteral("shell Open|%1|||1").arg(expected));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

QTEST_GUILESS_MAIN(TestLaunching)
#include "tst_launching.moc"
