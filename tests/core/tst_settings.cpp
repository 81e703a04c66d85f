/*
 * Checks what LoadSettings brings from the settings file into Cycle, Init and LaunchList, and what
 * SaveSettings writes back or refuses to write. A test prepares the file inside a TestHome, loads
 * it, and compares the loaded values, the message boxes recorded by Doubles and the bytes left in
 * the file. Loads of files that could block or never end run in a child process: startAndReport()
 * packs the outcome into bytes there, and parseReport() unpacks them in the parent.
 */
#include "core/Cycle.h"
#include "core/Settings.h"
#include "core/SharedState.h"
#include "platform/base/MsgBox.h"
#include "platform/base/PlatformDoubles.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "support/ChildProcess.h"
#include "support/Doubles.h"
#include "support/TestHome.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The effective user is the one whose rights count when a file is opened. Root is not stopped by
// permission bits, so the rows that expect a refusal need another user.
bool runningAsRoot() { return geteuid() == 0; }

// What a start-up shows and loads, as a child process reports it.
struct StartReport {
    QStringList boxes;
    // No list can have this count, so a report that was never filled does not pass for an empty
    // list.
    int items = -1;
    QString taskManager;
    int confirmDeletes = 0;
    qint64 elapsedMs = 0;
};

// Runs in the child, whose memory the parent cannot see; that is why the doubles are made here and
// the outcome leaves as bytes.
QByteArray startAndReport()
{
    Doubles doubles;
    doubles.messageBoxAnswer = IDOK;
    QElapsedTimer clock;
    clock.start();
    Cycle cycle;
    Init init;
    LaunchList list;
    LoadSettings(cycle, init, list);
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // The stream carries no names or types, so order and widths must match parseReport(). Without
    // the cast, a 16-bit gConfirmDeletes would be read back as 32 bits and swallow the first two
    // bytes of the elapsed time.
    stream << doubles.of(QStringLiteral("box")) << list.count() << cycle.gTaskManager
           << int(cycle.gConfirmDeletes) << clock.elapsed();
    return out;
}

StartReport parseReport(const QByteArray &bytes)
{
    StartReport report;
    QDataStream stream(bytes);
    stream >> report.boxes >> report.items >> report.taskManager >> report.confirmDeletes >> report.elapsedMs;
    return report;
}

void bindSocket(const QString &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first, so that the path copied below is followed by a NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray local = QFile::encodeName(path);
    std::memcpy(address.sun_path, local.constData(), size_t(local.size()));
    // Binding alone creates the file. Opening such a file with open() fails with "No such device
    // or address", the reason its row expects.
    QVERIFY(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    close(fd); // the socket file stays
}

} // namespace

// Only mCycle is shared by the tests, and init() resets it before each row. The home, the Init and
// the list are local to a test and go with it.
class TestSettings : public QObject {
    Q_OBJECT
    Cycle mCycle;

private Q_SLOTS:
    void init() { mCycle = Cycle{}; }
    void startWithoutSettingsFile();
    void startWithThreeItems();
    void taskManagerKeyGivenOrNot_data();
    void taskManagerKeyGivenOrNot();
    void unreadableFileIsSaidAndLoadsNothing_data();
    void unreadableFileIsSaidAndLoadsNothing();
    void nothingIsSavedOverAFileThatWasNotRead();
    void saveAsksOnlyAboutAChangedConfirmDeletes_data();
    void saveAsksOnlyAboutAChangedConfirmDeletes();
};

void TestSettings::startWithoutSettingsFile()
{
    TestHome home;
    Init init;
    LaunchList list;
    Doubles doubles;
    LoadSettings(mCycle, init, list);
    QCOMPARE(doubles.of(QStringLiteral("box")), QStringList{}); // a missing file is no fault
    QCOMPARE(list.count(), 0);
    QCOMPARE(mCycle.gTaskManager, QString());
    // The last index is the count less one, so an empty list gives -1.
    QCOMPARE(mCycle.gLastLoadedIndex, qint16(-1));
    QCOMPARE(mCycle.gConfirmDeletes, kTrue);
    QCOMPARE(mCycle.gCRLF, QStringLiteral("\r\n"));
    QCOMPARE(mCycle.gWinDir, home.path());
    QCOMPARE(gMsgTitle, QStringLiteral("Zanfor 1.0"));
}

// Present even when empty, absent only when there is no such line; nothing is
// written for it.
void TestSettings::taskManagerKeyGivenOrNot_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("given");
    QTest::newRow("no key") << QByteArray("[Settings]\nLaunch1=a,b,c\n") << false;
    // gTaskManager ends up empty in all these rows; gTaskManagerGiven alone tells an empty key
    // from a missing one.
    QTest::newRow("an empty key") << QByteArray("[Settings]\nTaskman.exe=\nLaunch1=a,b,c\n") << true;
    QTest::newRow("in another section") << QByteArray("[Other]\nTaskman.exe=top\n[Settings]\n") << false;
    // Empty bytes mean that the test writes no file at all.
    QTest::newRow("no file") << QByteArray() << false;
}

void TestSettings::taskManagerKeyGivenOrNot()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, given);
    TestHome home;
    if (!file.isEmpty())
        home.writeIni(file);
    Init init;
    LaunchList list;
    LoadSettings(mCycle, init, list);
    QCOMPARE(mCycle.gTaskManagerGiven, given);
    QCOMPARE(mCycle.gTaskManager, QString());
    // The load must leave the file byte for byte as it was, and must not create one where there
    // was none.
    QCOMPARE(home.readIni(), file);
}

void TestSettings::startWithThreeItems()
{
    TestHome home;
    home.writeIni(
        "[Settings]\nTaskman.exe=xterm\nConfirmDeletes=0\nLaunch1=a,b,c\nLaunch2=d,e,f\nLaunch3=g,h,i\n");
    Init init;
    LaunchList list;
    LoadSettings(mCycle, init, list);
    QCOMPARE(list.count(), 3);
    // Counted from 0, so this is Launch3; the items keep the order of their numbers.
    QCOMPARE(list.at(2), (LaunchItem{"g", "h", "i"}));
    QCOMPARE(mCycle.gTaskManager, QStringLiteral("xterm"));
    QVERIFY(mCycle.gTaskManagerGiven);
    QCOMPARE(mCycle.gConfirmDeletes, qint16(0));
    QCOMPARE(mCycle.gLastLoadedIndex, qint16(2));
    QCOMPARE(mCycle.gMainListIndex, qint16(0));
    QCOMPARE(mCycle.gEditIndex, qint16(-1));
    // Filling the list from the file is no edit, so there is nothing to save after a start.
    QCOMPARE(mCycle.gListChanged, kFalse);
}

void TestSettings::unreadableFileIsSaidAndLoadsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("needsOtherUser"); // root reads past these permissions
    QTest::addColumn<QString>("reason");      // empty: read, no message
    QTest::newRow("no read permission") << "mode 0200" << true << "Permission denied";
    QTest::newRow("folder closed to its owner") << "folder 000" << true << "Permission denied";
    QTest::newRow("a folder") << "folder" << false << "Is a directory";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    QTest::newRow("a FIFO") << "fifo" << false << "It is not a regular file.";
    QTest::newRow("a socket") << "socket" << false << "No such device or address";
    // Reading this device never reaches an end, so a load that did not look at the file's type
    // first would not finish.
    QTest::newRow("link to /dev/zero") << "/dev/zero" << false << "It is not a regular file.";
    QTest::newRow("link to /dev/urandom") << "/dev/urandom" << false << "It is not a regular file.";
    QTest::newRow("symbolic link loop") << "loop" << false << "Too many levels of symbolic links";
    // The limit is inclusive: 67108864 bytes are still read, 67108865 are refused.
    QTest::newRow("larger than 64 MiB") << "64 MiB + 1" << false << "The file is larger than 64 MiB.";
    QTest::newRow("64 MiB is still read") << "64 MiB" << false << "";
}

void TestSettings::unreadableFileIsSaidAndLoadsNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, needsOtherUser);
    QFETCH(QString, reason);
    TestHome home;
    const QByteArray ini = QFile::encodeName(home.iniPath());
    // Each value differs from what a failed load must report: "top" against an empty name, 0
    // against -1, one item against none. Anything loaded by mistake would show.
    home.writeIni("[Settings]\nTaskman.exe=top\nConfirmDeletes=0\nLaunch1=a,b,c\n");
    // The other kinds put something else under this name, and mkfifo, bind and the links fail when
    // the name is taken.
    if (kind != "mode 0200" && kind != "folder 000")
        QVERIFY(QFile::remove(home.iniPath()));
    if (kind == "mode 0200") {
        QVERIFY(chmod(ini.constData(), 0200) == 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(home.iniPath()));
    } else if (kind == "fifo") {
        QVERIFY(mkfifo(ini.constData(), 0600) == 0);
    } else if (kind == "socket") {
        bindSocket(home.iniPath());
    } else if (kind.startsWith("/dev/")) {
        QVERIFY(QFile::link(kind, home.iniPath()));
    } else if (kind == "loop") {
        // The link points to itself, so following it never arrives at a file.
        QVERIFY(symlink(ini.constData(), ini.constData()) == 0);
    } else if (kind.startsWith("64 MiB")) {
        QFile big(home.iniPath());
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(64 * 1024 * 1024 + (kind.endsWith("+ 1") ? 1 : 0))); // sparse: quick to make
    }
    // Left empty, the child keeps the user of the test run.
    std::optional<unsigned> user;
    if (needsOtherUser && runningAsRoot()) {
        // The other user must own the tree: mode 0200 lets an owner write but not read, which is
        // the refusal the row wants.
        giveTreeTo(home.path(), kOtherUser);
        user = kOtherUser;
    }
    // Set last, so that the tree can still be handed over.
    if (kind == "folder 000")
        QVERIFY(chmod(QFile::encodeName(home.configFolder()).constData(), 0) == 0);

    // The time limit turns a load that hangs into a failed row instead of a test run that never
    // ends.
    const std::optional<QByteArray> out = runInChild(startAndReport, 5000, user);
    // Undone before the first check that can return, so a failing row does not leave the folder
    // closed.
    chmod(QFile::encodeName(home.configFolder()).constData(), 0700);
    QVERIFY2(out, "the start did not finish within 5 seconds");
    const StartReport report = parseReport(*out);
    if (reason.isEmpty()) {
        QCOMPARE(report.boxes, QStringList{});
        return;
    }
    QCOMPARE(report.boxes,
             QStringList{QStringLiteral("The settings could not be read.\r\n%1: %2|48|Zanfor 1.0")
                             .arg(home.iniPath(), reason)});
    QCOMPARE(report.items, 0);
    QCOMPARE(report.taskManager, QString());
    // The default stays in force, although the file written above says 0.
    QCOMPARE(report.confirmDeletes, -1);
    // Measured inside the child around the load, so the time to start the process does not count
    // against this tighter limit.
    QVERIFY2(report.elapsedMs < 1000, qPrintable(QString::number(report.elapsedMs)));
}

void TestSettings::nothingIsSavedOverAFileThatWasNotRead()
{
    TestHome home;
    const QByteArray ini = QFile::encodeName(home.iniPath());
    QVERIFY(QDir().mkpath(home.configFolder()));
    // A FIFO makes the read fail for any user, root included, so no child with another user is
    // needed.
    QVERIFY(mkfifo(ini.constData(), 0600) == 0);
    Init init;
    LaunchList list;
    Doubles doubles;
    // Any question would be answered with Yes, so a refused save cannot come from a No.
    doubles.messageBoxAnswer = IDYES;
    LoadSettings(mCycle, init, list);
    QVERIFY(init.readFailure());

    const QString refusal =
        QStringLiteral(
            "The settings were not read when Zanfor started, so saving now would overwrite them.\r\n"
            "%1\r\nStart Zanfor again once the file can be read.")
            .arg(home.iniPath());
    const QByteArray list50 = "[Settings]\nLaunch1=kept,/bin/kept,/home\n";
    // The first pass saves while the FIFO is still there, the second after a good file has taken
    // its place. Both must be refused, because the same Init still remembers the failed read.
    for (const bool readableNow : {false, true}) {
        if (readableNow) {
            QVERIFY(QFile::remove(home.iniPath()));
            home.writeIni(list50);
        }
        QVERIFY(list.append({"new", "/bin/new", "/tmp"}));
        // Gives the save something to write; otherwise an untouched file would prove little.
        mCycle.gListChanged = kTrue;
        const Outcome saved = SaveSettings(mCycle, init, list, mCycle.gConfirmDeletes);
        QVERIFY(!saved.ok);
        QCOMPARE(saved.reason, refusal);
        // Nor does any other way of writing through the component.
        init.setKey(u"Launch1");
        QVERIFY(!init.write(QStringLiteral("x")).ok);
        QVERIFY(!init.remove().ok);
    }
    // The good file from the second pass must have survived the save, the write and the remove.
    QCOMPARE(home.readIni(), list50);
}

void TestSettings::saveAsksOnlyAboutAChangedConfirmDeletes_data()
{
    // "atOpen" is handed to SaveSettings as the earlier status and "now" is the one in Cycle; the
    // question comes only when they differ.
    QTest::addColumn<int>("atOpen");
    QTest::addColumn<int>("now");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("file");
    const QByteArray old = "[Settings]\nConfirmDeletes=-1\n";
    QTest::newRow("unchanged") << -1 << -1 << IDYES << false << old;
    QTest::newRow("changed, Yes") << -1 << 0 << IDYES << true << QByteArray("[Settings]\nConfirmDeletes=0\n");
    // A No keeps the old line in the file, but the save still succeeds and Cycle keeps the new
    // value for this run.
    QTest::newRow("changed, No") << -1 << 0 << IDNO << true << old;
}

void TestSettings::saveAsksOnlyAboutAChangedConfirmDeletes()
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
    LoadSettings(mCycle, init, list);
    // Made after the load, so that only boxes shown by the save are recorded.
    Doubles doubles;
    doubles.messageBoxAnswer = answer;
    mCycle.gConfirmDeletes = qint16(now);
    QVERIFY(SaveSettings(mCycle, init, list, qint16(atOpen)).ok);
    QCOMPARE(doubles.of(QStringLiteral("box")),
             asked ? QStringList{"Do you want to save the 'Confirm Deletes' status?|52|Save Changes?"}
                   : QStringList{});
    QCOMPARE(home.readIni(), file);
    QCOMPARE(mCycle.gConfirmDeletes, qint16(now));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
