/*
 * Checks launching against Doubles, which records what the launch code does as a list of strings
 * and hands back a chosen shell result. Each test sets the globals and shellResult, launches
 * something, then compares the recorded events in order. A launch gives a shell event, a box event
 * if the result means failure, and a closing end event. Codes from 32 up count as started and
 * bring no box.
 */
#include "app/Launching.h"

#include "app/SharedState.h"
#include "store/LaunchList.h"
#include "support/Doubles.h"

#include <QTest>

#include <memory>

class TestLaunching : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Doubles> mDoubles;

private Q_SLOTS:
    void init();
    // Destroys the old doubles before init builds new ones; the assignment there would otherwise
    // construct the new set while the old one still lived.
    void cleanup() { mDoubles.reset(); }
    void reportsEveryCode_data();
    void reportsEveryCode();
    void launchItemPassesItsFieldsWhole();
    void taskManagerStartsWithNoDirectory();
};

void TestLaunching::init()
{
    resetSharedState();
    gCRLF = QStringLiteral("\r\n");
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
    QTest::newRow("32 started") << 32 << "";
    // From here the codes have the top bit of 16 set, so they would turn negative in a signed
    // 16-bit value and look like failures.
    QTest::newRow("32768 started") << 32768 << "";
    QTest::newRow("65535 started") << 65535 << "";
}

void TestLaunching::reportsEveryCode()
{
    QFETCH(int, result);
    QFETCH(QString, line);
    mDoubles->shellResult = quint16(result);
    gTaskManager = QStringLiteral("top");
    LaunchTaskManager(0);
    QStringList expected{"shell Open|top|||1"};
    // Row "2" expects shell, box, end; row "32 started" has an empty line and expects only shell,
    // end.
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
    // Rows count from 0, so 1 picks "two". Its arguments stay in the same field as the program,
    // and the empty directory stays empty.
    LaunchSelectedItem(0, list, 1);
    QCOMPARE(mDoubles->events, (QStringList{"shell Open|/usr/bin/prog --with args|||1", "end"}));
    // The same doubles serve both launches, so the first one's events must go before the second
    // comparison.
    mDoubles->events.clear();
    mDoubles->shellResult = 2;
    LaunchSelectedItem(0, list, 0);
    QCOMPARE(mDoubles->events,
             (QStringList{"shell Open|/bin/a||/x|1",
                          "box Couldn't launch application...\r\nFile not found.|48|Zanfor 1.0", "end"}));
}

void TestLaunching::taskManagerStartsWithNoDirectory()
{
    gTaskManager.clear(); // no "Taskman.exe" key: the shell still gets the empty name
    mDoubles->shellResult = 2;
    LaunchTaskManager(0);
    QCOMPARE(mDoubles->events.value(0), QStringLiteral("shell Open||||1"));
    // Shell, box and end: the failure is still reported.
    QCOMPARE(mDoubles->events.size(), 3);
}

QTEST_GUILESS_MAIN(TestLaunching)
#include "tst_launching.moc"
