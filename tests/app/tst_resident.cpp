#include "app/Resident.h"

#include "app/ShowRequest.h"
#include "platform/LocalSocket.h"
#include "ui/MAIN.h"

#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

namespace {

// What zanfor-show sends: this process's own folder and environment, so that the
// resident taking them on changes nothing for the test, and the given extras.
QByteArray showRequest(const QList<QByteArray> &extra = {})
{
    QByteArray bytes = kShowRequestHeader.toByteArray() + QFile::encodeName(QDir::currentPath()) + '\0';
    for (char **entry = environ; *entry; ++entry)
        bytes += QByteArray(*entry) + '\0';
    for (const QByteArray &entry : extra)
        bytes += entry + '\0';
    return bytes + '\0';
}

// Sends bytes and returns every answer until the resident closes the connection.
QByteArray askResident(const QString &path, const QByteArray &bytes)
{
    const int fd = connectLocalSocket(path, 1000);
    if (fd < 0 || !sendAllLocal(fd, bytes, 1000))
        return "failed to send";
    QByteArray answer;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 10000) <= 0)
            return answer + "(no end)";
        char buffer[256];
        const qsizetype n = receiveLocal(fd, buffer, sizeof buffer);
        if (n == 0)
            return answer;
        if (n > 0)
            answer.append(buffer, n);
    }
}

QList<frmMain *> visibleLaunchers()
{
    QList<frmMain *> shown;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *launcher = qobject_cast<frmMain *>(window); launcher && launcher->isVisible())
            shown << launcher;
    return shown;
}

} // namespace

class TestResident : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestHome> mHome;
    QString mPath;
    std::unique_ptr<Resident> mResident;

private Q_SLOTS:
    void init();
    void cleanup();
    void aCycleIsAFreshLauncherThatEndsItsAsker();
    void anAskerWhileOpenBringsThatOneForward();
    void refusedAskersGetNothing_data();
    void refusedAskersGetNothing();
};

void TestResident::init()
{
    mHome = std::make_unique<TestHome>();
    mHome->writeIni("[Settings]\r\nLaunch1=One,/usr/bin/true,/tmp\r\n");
    // Reachable by everyone, so that only the user id on the connection refuses
    // another user's asker.
    const QString folder = mHome->path() + QStringLiteral("/open");
    QDir().mkpath(folder);
    chmod(QFile::encodeName(mHome->path()).constData(), 0755);
    chmod(QFile::encodeName(folder).constData(), 0777);
    mPath = folder + QStringLiteral("/zanfor-resident.socket");
    const int listening = Resident::listenResident(mPath);
    QVERIFY(listening >= 0);
    chmod(QFile::encodeName(mPath).constData(), 0777);
    mResident =
        std::make_unique<Resident>(listening, mPath, Resident::Limits{kMaxShowRequestBytes, 300, 100});
    // The resident lets the system reap its children; these tests wait for theirs.
    std::signal(SIGCHLD, SIG_DFL);
}

void TestResident::cleanup()
{
    mResident.reset();
    QTest::qWait(0); // the windows it left to be deleted
    mHome.reset();
}

void TestResident::aCycleIsAFreshLauncherThatEndsItsAsker()
{
    QSignalSpy ended(mResident.get(), &Resident::cycleEnded);
    for (int cycle = 0; cycle < 2; ++cycle) {
        // The second cycle reads the file as it is by then.
        if (cycle == 1)
            mHome->writeIni(
                "[Settings]\r\nLaunch1=One,/usr/bin/true,/tmp\r\nLaunch2=Two,/usr/bin/true,/tmp\r\n");
        const ChildRun asker = startInChild([&] {
            return askResident(mPath, showRequest({"ZANFOR_ASKED=1", "DESKTOP_STARTUP_ID=id_TIME7"}));
        });
        QTRY_COMPARE(visibleLaunchers().size(), 1);
        frmMain *launcher = visibleLaunchers().constFirst();
        QVERIFY(mResident->cycleOpen());
        QCOMPARE(launcher->lstMainLaunch->model()->rowCount(), cycle + 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(launcher->cmdTaskMan));
        // The asker's environment, less the startup id that went on the window.
        QCOMPARE(qgetenv("ZANFOR_ASKED"), QByteArray("1"));
        QVERIFY(!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));

        QTest::keyClick(launcher, Qt::Key_Escape);
        QCOMPARE(finishChild(asker, 5000), std::optional<QByteArray>("shown\nstatus 0\n"));
        QVERIFY(!mResident->cycleOpen());
        QVERIFY(visibleLaunchers().isEmpty());
        QTRY_COMPARE(ended.size(), cycle + 1);
        qunsetenv("ZANFOR_ASKED");
    }
}

void TestResident::anAskerWhileOpenBringsThatOneForward()
{
    const ChildRun first = startInChild([&] { return askResident(mPath, showRequest()); });
    QTRY_COMPARE(visibleLaunchers().size(), 1);
    frmMain *open = visibleLaunchers().constFirst();

    const ChildRun second = startInChild([&] { return askResident(mPath, showRequest()); });
    QTest::qWait(300);
    QCOMPARE(finishChild(second, 5000), std::optional<QByteArray>("shown\nstatus 0\n"));
    QCOMPARE(visibleLaunchers(), QList<frmMain *>{open});
    QVERIFY(mResident->cycleOpen());

    QTest::keyClick(open, Qt::Key_Escape);
    QCOMPARE(finishChild(first, 5000), std::optional<QByteArray>("shown\nstatus 0\n"));
}

void TestResident::refusedAskersGetNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asAnotherUser");
    QTest::newRow("another user") << showRequest() << true;
    QTest::newRow("not a show request") << QByteArray("zanfor-help 1\n") << false;
    QTest::newRow("an entry without =")
        << kShowRequestHeader.toByteArray() + QByteArray("/\0JUNK\0\0", 8) << false;
    QTest::newRow("silent past the deadline") << QByteArray() << false;
}

void TestResident::refusedAskersGetNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asAnotherUser);
    if (asAnotherUser && geteuid() != 0)
        QSKIP("needs root, to connect as another user");
    const ChildRun refused = startInChild([&] { return askResident(mPath, bytes); },
                                          asAnotherUser ? std::optional<unsigned>(kOtherUser) : std::nullopt);
    QTest::qWait(600); // past the deadline of 300 ms
    QCOMPARE(finishChild(refused, 5000), std::optional<QByteArray>(""));
    QVERIFY(visibleLaunchers().isEmpty());
    QVERIFY(!mResident->cycleOpen());

    // It goes on serving its own user.
    const ChildRun asker = startInChild([&] { return askResident(mPath, showRequest()); });
    QTRY_COMPARE(visibleLaunchers().size(), 1);
    QTest::keyClick(visibleLaunchers().constFirst(), Qt::Key_Escape);
    QCOMPARE(finishChild(asker, 5000), std::optional<QByteArray>("shown\nstatus 0\n"));
}

QTEST_MAIN(TestResident)
#include "tst_resident.moc"
