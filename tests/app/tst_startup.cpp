/*
 * Runs loading and saving of settings against a temporary home with a settings file written by the
 * test, or none at all. LoadSettings fills the launch list and a set of global variables, which
 * the tests then compare. SaveSettings is driven with a replaced message box, so that the
 * question, the answer and the resulting file can be checked without a user.
 */
#include "app/Settings.h"
#include "app/SharedState.h"
#include "platform/MsgBox.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "support/TestHome.h"

#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so globals set by one run
    // don't reach the next.
    void init() { resetSharedState(); }
    // Runs even after a failed QCOMPARE has left the test early. The installed lambda refers to
    // locals of the test function and must not stay in place once they are gone.
    void cleanup() { setMsgBoxFunction(nullptr); }
    void startWithoutSettingsFile();
    void startWithThreeItems();
    void saveAsksOnlyAboutAChangedConfirmDeletes_data();
    void saveAsksOnlyAboutAChangedConfirmDeletes();
};

void TestStartup::startWithoutSettingsFile()
{
    TestHome home;
    Init init;
    LaunchList list;
    LoadSettings(init, list);
    QCOMPARE(list.count(), 0);
    QCOMPARE(gTaskManager, QString());
    // With an empty list the last index is -1; three items give 2 in the next test.
    QCOMPARE(gLastLoadedIndex, qint16(-1));
    QCOMPARE(gConfirmDeletes, kTrue);
    QCOMPARE(gCRLF, QStringLiteral("\r\n"));
    QCOMPARE(gWinDir, home.path());
    QCOMPARE(gMsgTitle, QStringLiteral("Zanfor 1.0"));
}

void TestStartup::startWithThreeItems()
{
    TestHome home;
    home.writeIni(
        "[Settings]\nTaskman.exe=xterm\nConfirmDeletes=0\nLaunch1=a,b,c\nLaunch2=d,e,f\nLaunch3=g,h,i\n");
    Init init;
    LaunchList list;
    LoadSettings(init, list);
    QCOMPARE(list.count(), 3);
    // Keys in the file count from 1 and the list from 0, so Launch3 is found at index 2.
    QCOMPARE(list.at(2), (LaunchItem{"g", "h", "i"}));
    QCOMPARE(gTaskManager, QStringLiteral("xterm"));
    QCOMPARE(gConfirmDeletes, qint16(0));
    QCOMPARE(gLastLoadedIndex, qint16(2));
    QCOMPARE(gMainListIndex, qint16(0));
    QCOMPARE(gEditIndex, qint16(-1));
    QCOMPARE(gListChanged, kFalse);
}

void TestStartup::saveAsksOnlyAboutAChangedConfirmDeletes_data()
{
    QTest::addColumn<int>("atOpen");
    QTest::addColumn<int>("now");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("file");
    const QByteArray old = "[Settings]\nConfirmDeletes=-1\n";
    // IDYES is only a filler in this row, as no question is expected.
    QTest::newRow("unchanged") << -1 << -1 << IDYES << false << old;
    QTest::newRow("changed, Yes") << -1 << 0 << IDYES << true << QByteArray("[Settings]\nConfirmDeletes=0\n");
    QTest::newRow("changed, No") << -1 << 0 << IDNO << true << old;
}

void TestStartup::saveAsksOnlyAboutAChangedConfirmDeletes()
{
    QFETCH(int, atOpen);
    QFETCH(int, now);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QByteArray, file);
    TestHome home;
    home.writeIni("[Settings]\nConfirmDeletes=-1\n");
    Init init;
    LaunchList list;
    LoadSettings(init, list);
    QStringList prompts;
    // Stands in for the dialog: it notes text, style and title as one string and returns the row's
    // answer at once.
    setMsgBoxFunction([&](const QString &text, int style, const QString &title) {
        prompts << QStringLiteral("%1|%2|%3").arg(text).arg(style).arg(title);
        return answer;
    });
    // Has to follow LoadSettings, which sets this global from the file. The value at opening goes
    // to SaveSettings as an argument, so the two can differ: -1 then and 0 now brings up the
    // question.
    gConfirmDeletes = qint16(now);
    QVERIFY(SaveSettings(init, list, qint16(atOpen)).ok);
    // Comparing the whole list also catches a second prompt, or one where none is due.
    QCOMPARE(prompts, asked
                          ? QStringList{"Do you want to save the 'Confirm Deletes' status?|52|Save Changes?"}
                          : QStringList{});
    QCOMPARE(home.readIni(), file);
    // Answering No keeps the old value in the file but doesn't roll back the one in memory: the
    // file still says -1 while the global stays 0.
    QCOMPARE(gConfirmDeletes, qint16(now));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
