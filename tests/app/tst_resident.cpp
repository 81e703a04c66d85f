#include "app/Resident.h"

#include "core/Cycle.h"
#include "core/ShowRequest.h"
#include "platform/base/MsgBox.h"
#include "platform/base/PlatformDoubles.h"
#include "platform/ipc/LocalSocket.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/launch/ProcessContext.h"
#include "show/SocketFolder.h"
#include "ui/ADD.h"
#include "ui/CONFIG.h"
#include "ui/MAIN.h"
#include "ui/MessageBoxWindow.h"

#include "support/ChildProcess.h"
#include "support/ShowRequestBytes.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/sockios.h>
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr char kOwnDisplay[] = ":5";
// The display the test was started on, before the cases set their own.
const QByteArray kStartDisplay = qgetenv("DISPLAY");

// What zanfor-show sends: this process's own folder and environment, so that taking
// them on changes nothing for the test, with the given entries in place of its own.
QByteArray showRequest(const QList<QByteArray> &replaced = {}) { return thisProcessShowRequest(replaced); }

// Every answer until the resident closes the connection, as a waiting client reads
// them, or none, closing at once after the request as one that gave up.
QByteArray askResident(const QString &path, const QByteArray &bytes, bool wait = true)
{
    const int fd = connectLocalSocket(path, 1000).fd.release();
    if (fd < 0 || !sendAllLocal(fd, bytes, 1000))
        return "failed to send";
    QByteArray answer;
    while (wait) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0)
            return answer + "(no end)";
        char buffer[256];
        const qsizetype n = receiveLocal(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n > 0)
            answer.append(buffer, n);
    }
    closeLocalSocket(fd);
    return answer;
}

QList<frmMain *> visibleLaunchers()
{
    QList<frmMain *> shown;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *launcher = qobject_cast<frmMain *>(window); launcher && launcher->isVisible())
            shown << launcher;
    return shown;
}

const QByteArray kServed = ZANFOR_SHOW_READY ZANFOR_SHOW_STATUS "0\n";

// The real zanfor-show in a folder of its own, beside a "zanfor" that only notes that
// it was started: each start of that is a press that fell back to a fresh launcher.
class ShowClient final {
public:
    ShowClient()
    {
        mBin = mDir.path() + QStringLiteral("/bin");
        QDir().mkpath(mBin);
        QFile::copy(QStringLiteral(ZANFOR_SHOW), mBin + QStringLiteral("/zanfor-show"));
        QFile script(mBin + QStringLiteral("/zanfor"));
        if (!script.open(QIODevice::WriteOnly) ||
            script.write("#!/bin/sh\necho fell back >> \"$ZANFOR_FALLBACK_MARK\"\n") < 0)
            qFatal("cannot write the fallback script");
        script.close();
        chmod(QFile::encodeName(script.fileName()).constData(), 0755);
    }

    /// In this process's environment as it is now; through the given program (a
    /// tracer) when there is one.
    std::unique_ptr<QProcess> press(const QStringList &through = {}) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANFOR_FALLBACK_MARK"), markPath());
        process->setProcessEnvironment(environment);
        const QString show = mBin + QStringLiteral("/zanfor-show");
        if (through.isEmpty())
            process->start(show, {});
        else
            process->start(through.constFirst(), through.mid(1) << show);
        return process;
    }

    int fallbacks() const
    {
        QFile mark(markPath());
        return mark.open(QIODevice::ReadOnly) ? int(mark.readAll().count('\n')) : 0;
    }

private:
    QString markPath() const { return mDir.path() + QStringLiteral("/fallbacks"); }

    QTemporaryDir mDir;
    QString mBin;
};

// As QTest::qWaitFor, without its pauses between looks: the resident's timing is
// what these tests are about, and each pause would add to it.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The variables that say where the sockets are, and the working folder, as they were
// before a test changed them.
class SocketFolderVariables final {
public:
    SocketFolderVariables() : mCurrent(QDir::currentPath())
    {
        for (const char *name : kNames)
            mSaved << (qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    }
    ~SocketFolderVariables()
    {
        for (int i = 0; i < 2; ++i)
            mSaved[i].isNull() ? qunsetenv(kNames[i]) : qputenv(kNames[i], mSaved[i]);
        QDir::setCurrent(mCurrent);
    }
    SocketFolderVariables(const SocketFolderVariables &) = delete;
    SocketFolderVariables &operator=(const SocketFolderVariables &) = delete;

    /// Sets or, for a null value, unsets each.
    static void set(const QByteArray &runtime, const QByteArray &temporary)
    {
        for (const auto &[name, value] : {std::pair{kNames[0], runtime}, std::pair{kNames[1], temporary}})
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

private:
    static constexpr const char *kNames[2] = {"XDG_RUNTIME_DIR", "TMPDIR"};
    QByteArrayList mSaved;
    QString mCurrent;
};

// A folder's path with its links resolved, as the folder rule gives it.
QString resolved(const QString &path)
{
    char real[PATH_MAX];
    return realpath(QFile::encodeName(path).constData(), real) ? QFile::decodeName(real) : QString();
}

QString fallbackName() { return QStringLiteral("zanfor-%1").arg(geteuid()); }

// What "<here>" stands for in the rows: a folder of the test's, entered as the
// working folder, which holds a private "run", an open "open", a folder "sub" and a
// link "link" to it.
struct SocketFolderCase {
    QTemporaryDir here;
    explicit SocketFolderCase()
    {
        QDir(here.path()).mkpath(QStringLiteral("run"));
        QDir(here.path()).mkpath(QStringLiteral("open"));
        QDir(here.path()).mkpath(QStringLiteral("sub"));
        chmod(QFile::encodeName(here.path() + QStringLiteral("/run")).constData(), 0700);
        chmod(QFile::encodeName(here.path() + QStringLiteral("/open")).constData(), 0755);
        QFile::link(here.path() + QStringLiteral("/sub"), here.path() + QStringLiteral("/link"));
        QDir::setCurrent(here.path());
    }
    QByteArray value(const QString &row) const
    {
        return row.isNull() ? QByteArray()
                            : QFile::encodeName(QString(row).replace(QStringLiteral("<here>"), here.path()));
    }
};

// The folder /tmp/zanfor-<uid>, which the rows that fall back to /tmp make as the
// program would: removed again when it was not there before, and still empty.
class TmpFallback final {
public:
    TmpFallback()
        : mPath(resolved(QStringLiteral("/tmp")) + u'/' + fallbackName()), mWasThere(QFileInfo::exists(mPath))
    {
    }
    ~TmpFallback()
    {
        if (!mWasThere)
            (void)rmdir(QFile::encodeName(mPath).constData());
    }
    TmpFallback(const TmpFallback &) = delete;
    TmpFallback &operator=(const TmpFallback &) = delete;

private:
    QString mPath;
    bool mWasThere;
};

// The answers a resident holds back: each waits here until the test gives it.
struct HeldAnswers final {
    struct Held {
        QPointer<QObject> handOver;
        std::function<void()> answer;
    };
    std::vector<Held> held;
    bool answerAtOnce = false; ///< from then on, as a resident without a hold

    ShowHandshake::HoldAnswer hold()
    {
        return [this](QObject *handOver, std::function<void()> answer) {
            if (answerAtOnce)
                answer();
            else
                held.push_back({handOver, std::move(answer)});
        };
    }
};

// Every launcher shown while it lives, however briefly: one that closed again at once
// was still a launcher for its press.
class ShownLaunchers final : public QObject {
public:
    ShownLaunchers() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShownLaunchers() override { QCoreApplication::instance()->removeEventFilter(this); }
    ShownLaunchers(const ShownLaunchers &) = delete;
    ShownLaunchers &operator=(const ShownLaunchers &) = delete;

    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<frmMain *>(watched))
            ++count;
        return false;
    }
};

// Bytes sent on fd that the other end has not read yet.
int unreadByPeer(int fd)
{
    int bytes = -1;
    return ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

bool madeAtTheRoot() { return QFileInfo::exists(QStringLiteral("/") + fallbackName()); }

} // namespace

class TestResident : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestHome> mHome;
    QString mPath;
    std::unique_ptr<Resident> mResident;

    void startResident(const QString &path, Resident::Options options);

private Q_SLOTS:
    void init();
    void cleanup();
    void aCycleIsAFreshLauncherThatEndsItsAsker();
    void aChangedFileIsReadAgainAnUnchangedOneIsNot_data();
    void aChangedFileIsReadAgainAnUnchangedOneIsNot();
    void anAskerWhileOpenBringsThatOneForward();
    void anAskerThatGoesTakesItsLauncher();
    void givingUpCountsOnlyBeforeTheAnswer_data();
    void givingUpCountsOnlyBeforeTheAnswer();
    void refusedAskersGetNothing_data();
    void refusedAskersGetNothing();
    void onePressIsOneLauncherWhereTheDeadlinesCross_data();
    void onePressIsOneLauncherWhereTheDeadlinesCross();
    void theKeyNeverHangsOnAStoppedResident();
    void thePressThatStartsTheResidentWaitsForIt();
    void anotherUsersWaitingAskerIsNotGreeted();
    void connectionsTogetherHoldAtMostTheTotal();
    void anotherSocketFileEndsTheResident_data();
    void anotherSocketFileEndsTheResident();
    void changingEnvironmentsDoNotGrowTheResident();
    void anAskerThatGoesInADialogLeavesAResidentThatServes_data();
    void anAskerThatGoesInADialogLeavesAResidentThatServes();
    void theKeptLauncherOpensAsANewOne();
    void aShowPaintsTheLauncherWholeOnce();
    void bothEndsFindOneSocketFolder_data();
    void bothEndsFindOneSocketFolder();
    void aPressReachesTheResidentWithoutARuntimeFolder_data();
    void aPressReachesTheResidentWithoutARuntimeFolder();
    void aPressReceivesEachAnswerWhole();
};

void TestResident::startResident(const QString &path, Resident::Options options)
{
    mResident.reset();
    QTest::qWait(0);
    const int listening = Resident::listenResident(path).fd.release();
    QVERIFY(listening >= 0);
    chmod(QFile::encodeName(path).constData(), 0777);
    mResident = std::make_unique<Resident>(listening, path, options);
    mPath = path;
}

void TestResident::init()
{
    mHome = std::make_unique<TestHome>();
    mHome->writeIni("[Settings]\r\nLaunch1=One,/usr/bin/true,/tmp\r\n");
    qputenv("DISPLAY", kOwnDisplay);
    // Reachable by everyone, so that only the user id on the connection refuses
    // another user's asker.
    const QString folder = mHome->path() + QStringLiteral("/open");
    QDir().mkpath(folder);
    chmod(QFile::encodeName(mHome->path()).constData(), 0755);
    chmod(QFile::encodeName(folder).constData(), 0777);
    Resident::Options options;
    options.limits.deadlineMs = 300;
    startResident(folder + QStringLiteral("/" ZANFOR_RESIDENT_SOCKET), options);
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
        // The same display, written another way.
        const ChildRun asker = startInChild([&] {
            return askResident(mPath, showRequest({"ZANFOR_ASKED=1", "DESKTOP_STARTUP_ID=id_TIME7",
                                                   "XDG_ACTIVATION_TOKEN=token", "DISPLAY=unix:5.0"}));
        });
        QTRY_COMPARE(visibleLaunchers().size(), 1);
        frmMain *launcher = visibleLaunchers().constFirst();
        QVERIFY(mResident->cycleOpen());
        QCOMPARE(launcher->lstMainLaunch->model()->rowCount(), cycle + 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(launcher->cmdTaskMan));
        // The asker's environment is for the programs it starts, less what went on
        // the window; the resident's own stays as it was.
        const ProcessContext &context = launcher->cycle().asker;
        QCOMPARE(askerVariable(context, "ZANFOR_ASKED"), QByteArray("1"));
        QVERIFY(askerVariable(context, "DESKTOP_STARTUP_ID").isNull());
        QVERIFY(askerVariable(context, "XDG_ACTIVATION_TOKEN").isNull());
        QVERIFY(!qEnvironmentVariableIsSet("ZANFOR_ASKED"));

        QTest::keyClick(launcher, Qt::Key_Escape);
        QCOMPARE(finishChild(asker, 5000), std::optional<QByteArray>(kServed));
        QVERIFY(!mResident->cycleOpen());
        QVERIFY(visibleLaunchers().isEmpty());
        QTRY_COMPARE(ended.size(), cycle + 1);
    }
}

namespace {

// The first item of the launcher a press brings up, which is then closed.
QString firstItemOfACycle(const QString &socket)
{
    const ChildRun asker = startInChild([&] { return askResident(socket, showRequest()); });
    if (!QTest::qWaitFor([] { return visibleLaunchers().size() == 1; }, 10000))
        return QStringLiteral("<no launcher>");
    frmMain *launcher = visibleLaunchers().constFirst();
    const QString first = launcher->launchList().count() ? launcher->launchList().description(0) : QString();
    QTest::keyClick(launcher, Qt::Key_Escape);
    return finishChild(asker, 5000) == std::optional<QByteArray>(kServed) ? first
                                                                          : QStringLiteral("<not served>");
}

timespec modifiedAt(const QString &path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

void setModified(const QString &path, timespec when)
{
    const timespec times[2] = {when, when};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// The resident keeps the list it last read with the file's identity; a change that
// keeps the same second and size is still seen, as a fresh start would see it.
void TestResident::aChangedFileIsReadAgainAnUnchangedOneIsNot_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("seen");
    QTest::newRow("nothing") << ""
                             << "One";
    QTest::newRow("in place, the same size and second") << "in place"
                                                        << "Two";
    QTest::newRow("replaced, the same size and time") << "replaced"
                                                      << "Two";
    QTest::newRow("longer") << "longer"
                            << "Three";
    // What no change of the file can look like: the same inode, size and time.
    QTest::newRow("in place, its time put back") << "time put back"
                                                 << "One";
    // A fresh start says when the file can no longer be read: its permissions count.
    QTest::newRow("its time put back, its permissions changed") << "permissions"
                                                                << "Two";
}

void TestResident::aChangedFileIsReadAgainAnUnchangedOneIsNot()
{
    QFETCH(QString, change);
    QFETCH(QString, seen);
    const QString ini = mHome->iniPath();
    QCOMPARE(firstItemOfACycle(mPath), QStringLiteral("One"));
    const timespec before = modifiedAt(ini);
    const QByteArray same = "[Settings]\r\nLaunch1=Two,/usr/bin/true,/tmp\r\n";
    if (change == QStringLiteral("in place") || change == QStringLiteral("time put back") ||
        change == QStringLiteral("permissions")) {
        mHome->writeIni(same);
        if (change == QStringLiteral("permissions"))
            QCOMPARE(chmod(QFile::encodeName(ini).constData(), 0400), 0);
        timespec when = change == QStringLiteral("in place") ? modifiedAt(ini) : before;
        if (change == QStringLiteral("in place")) {
            when.tv_sec = before.tv_sec; // within the same second, only the nanoseconds differ
            when.tv_nsec = (before.tv_nsec + 1) % 1000000000;
        }
        setModified(ini, when);
    } else if (change == QStringLiteral("replaced")) {
        QFile next(ini + QStringLiteral(".new"));
        QVERIFY(next.open(QIODevice::WriteOnly) && next.write(same) == same.size());
        next.close();
        setModified(next.fileName(), before);
        QCOMPARE(rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(ini).constData()),
                 0);
    } else if (change == QStringLiteral("longer")) {
        mHome->writeIni("[Settings]\r\nLaunch1=Three,/usr/bin/true,/tmp\r\n");
        setModified(ini, before);
    }
    QCOMPARE(firstItemOfACycle(mPath), seen);
}

void TestResident::anAskerWhileOpenBringsThatOneForward()
{
    const ChildRun first = startInChild([&] { return askResident(mPath, showRequest()); });
    QTRY_COMPARE(visibleLaunchers().size(), 1);
    frmMain *open = visibleLaunchers().constFirst();

    const ChildRun second = startInChild([&] { return askResident(mPath, showRequest()); });
    QTRY_VERIFY_WITH_TIMEOUT(childHasEnded(second), 10000);
    QCOMPARE(finishChild(second, 5000), std::optional<QByteArray>(kServed));
    QCOMPARE(visibleLaunchers(), QList<frmMain *>{open});
    QVERIFY(mResident->cycleOpen());

    QTest::keyClick(open, Qt::Key_Escape);
    QCOMPARE(finishChild(first, 5000), std::optional<QByteArray>(kServed));
}

void TestResident::anAskerThatGoesTakesItsLauncher()
{
    const ChildRun asker = startInChild([&] { return askResident(mPath, showRequest()); });
    QTRY_COMPARE(visibleLaunchers().size(), 1);
    kill(asker.pid, SIGKILL);
    (void)finishChild(asker, 5000);
    QTRY_VERIFY(visibleLaunchers().isEmpty());
    QVERIFY(!mResident->cycleOpen());
}

void TestResident::givingUpCountsOnlyBeforeTheAnswer_data()
{
    QTest::addColumn<bool>("beforeTheAnswer");
    QTest::newRow("said before the answer: no launcher, no status") << true;
    QTest::newRow("said as the answer crossed it: the launcher stays") << false;
}

// A client whose budget is spent says that it gives up, then looks for the answer once
// more: a resident that sees the giving up after its answer closes without a launcher,
// and one that had already taken the request on keeps the launcher open for it.
void TestResident::givingUpCountsOnlyBeforeTheAnswer()
{
    QFETCH(bool, beforeTheAnswer);
    HeldAnswers answers;
    answers.answerAtOnce = !beforeTheAnswer;
    Resident::Options options;
    options.holdAnswer = answers.hold();
    startResident(mPath, options);
    const ShownLaunchers shown;
    const UniqueDescriptor client = connectLocalSocket(mPath, 1000).fd;
    QVERIFY(client.get() >= 0);
    QVERIFY(sendAllLocal(client.get(), showRequest(), 1000));
    if (beforeTheAnswer)
        QTRY_COMPARE(answers.held.size(), std::size_t(1));
    else
        QTRY_COMPARE(visibleLaunchers().size(), 1);
    QVERIFY(sendAllLocal(client.get(), ZANFOR_SHOW_GIVING_UP, 1000));
    if (beforeTheAnswer) {
        answers.held.front().answer();
    } else {
        QTRY_COMPARE(unreadByPeer(client.get()), 0); // what watches the asker has run
        QVERIFY(mResident->cycleOpen());
        QCOMPARE(visibleLaunchers().size(), 1);
        QTest::keyClick(visibleLaunchers().constFirst(), Qt::Key_Escape);
    }
    QByteArray answer;
    char buffer[64];
    QVERIFY(spinUntil([&] {
        const qsizetype n = receiveLocal(client.get(), buffer, sizeof buffer);
        if (n > 0)
            answer.append(buffer, n);
        return n == 0;
    }));
    QCOMPARE(answer, beforeTheAnswer ? QByteArray(ZANFOR_SHOW_READY) : kServed);
    QCOMPARE(shown.count, beforeTheAnswer ? 0 : 1);
    QVERIFY(!mResident->cycleOpen());
}

void TestResident::refusedAskersGetNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asAnotherUser");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("another user") << showRequest() << true << true << QByteArray();
    QTest::newRow("not a show request") << QByteArray("zanfor-help 1\n") << false << true << QByteArray();
    QTest::newRow("a malformed request")
        << kShowRequestHeader.toByteArray() + QByteArray("/\0JUNK\0\0", 8) << false << true << QByteArray();
    QTest::newRow("silent past the deadline") << QByteArray() << false << true << QByteArray();
    QTest::newRow("another display") << showRequest({"DISPLAY=:6"}) << false << true << QByteArray();
    QTest::newRow("no display") << showRequest({"DISPLAY="}) << false << true << QByteArray();
    // It is answered, but has gone its own way by then.
    QTest::newRow("gave up before the answer") << showRequest() << false << false << QByteArray();
}

void TestResident::refusedAskersGetNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asAnotherUser);
    QFETCH(bool, waits);
    QFETCH(QByteArray, answer);
    if (asAnotherUser && geteuid() != 0)
        QSKIP("needs root, to connect as another user");
    HeldAnswers answers;
    Resident::Options options;
    options.limits.deadlineMs = 300;
    options.holdAnswer = answers.hold();
    startResident(mPath, options);
    const ShownLaunchers shown;
    const ChildRun refused = startInChild([&] { return askResident(mPath, bytes, waits); },
                                          asAnotherUser ? std::optional<unsigned>(kOtherUser) : std::nullopt);
    if (waits) {
        // It waits until the resident closes the connection, which it does before any
        // answer is due.
        QTRY_VERIFY_WITH_TIMEOUT(childHasEnded(refused), 10000);
        QVERIFY(answers.held.empty());
    } else {
        // Its answer is given only once it has gone.
        QTRY_COMPARE_WITH_TIMEOUT(answers.held.size(), std::size_t(1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(childHasEnded(refused), 10000);
        answers.held.front().answer();
        QTRY_VERIFY(answers.held.front().handOver.isNull());
    }
    QCOMPARE(finishChild(refused, 5000), std::optional<QByteArray>(answer));
    QCOMPARE(shown.count, 0);
    QVERIFY(!mResident->cycleOpen());

    // It goes on serving its own user.
    answers.answerAtOnce = true;
    const ChildRun asker = startInChild([&] { return askResident(mPath, showRequest()); });
    QTRY_COMPARE(visibleLaunchers().size(), 1);
    QTest::keyClick(visibleLaunchers().constFirst(), Qt::Key_Escape);
    QCOMPARE(finishChild(asker, 5000), std::optional<QByteArray>(kServed));
}

void TestResident::onePressIsOneLauncherWhereTheDeadlinesCross_data()
{
    QTest::addColumn<bool>("inTime");
    QTest::newRow("answered within the client's budget") << true;
    QTest::newRow("answered once the client has gone its own way") << false;
}

// The resident's answer comes on one side of the client's deadline or the other: each
// press still gives one launcher, the resident's or the client's own, never both and
// never none.
void TestResident::onePressIsOneLauncherWhereTheDeadlinesCross()
{
    QFETCH(bool, inTime);
    const ShowClient client;
    // An answer given at once can still come late when a busy machine holds this test
    // back past the client's budget: that press is then, rightly, the client's own, and
    // another is tried.
    bool served = false;
    for (int round = 0; round < 5 && !served; ++round) {
        HeldAnswers answers;
        Resident::Options options;
        options.holdAnswer = answers.hold();
        startResident(residentSocketPath(), options);
        const int fallbacksBefore = client.fallbacks();
        const ShownLaunchers shown;
        const std::unique_ptr<QProcess> press = client.press();
        QVERIFY(spinUntil([&] { return !answers.held.empty(); }));
        QCOMPARE(answers.held.size(), std::size_t(1));
        if (!inTime)
            QVERIFY(spinUntil([&] { return client.fallbacks() == fallbacksBefore + 1; }));
        answers.held.front().answer();
        // The hand-over is done, and whatever it was to show is up.
        QVERIFY(spinUntil([&] { return answers.held.front().handOver.isNull(); }));
        served = shown.count > 0;
        if (!inTime)
            QVERIFY(!served);
        QCOMPARE(shown.count, served ? 1 : 0);
        QCOMPARE(visibleLaunchers().size(), served ? 1 : 0);
        if (served) {
            QTest::keyClick(visibleLaunchers().constFirst(), Qt::Key_Escape);
            QVERIFY(spinUntil([&] { return press->state() == QProcess::NotRunning; }));
        } else {
            QVERIFY(!mResident->cycleOpen());
            QVERIFY(spinUntil([&] { return press->state() == QProcess::NotRunning; }));
        }
        QCOMPARE(press->exitCode(), 0);
        QCOMPARE(client.fallbacks(), fallbacksBefore + (served ? 0 : 1));
        QVERIFY(!mResident->cycleOpen());
        if (!inTime)
            return;
    }
    QVERIFY(served);
}

// A resident that takes no connections (stopped, or frozen) fills its queue: every
// press still ends, as a fresh launcher of its own.
void TestResident::theKeyNeverHangsOnAStoppedResident()
{
    mResident.reset();
    const int stopped = Resident::listenResident(residentSocketPath()).fd.release();
    QVERIFY(stopped >= 0);
    const ShowClient client;
    std::vector<std::unique_ptr<QProcess>> presses;
    for (int i = 0; i < 80; ++i)
        presses.push_back(client.press());
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(presses.begin(), presses.end(),
                                         [](const auto &p) { return p->state() == QProcess::NotRunning; }),
                             20000);
    QCOMPARE(client.fallbacks(), 80);
    closeLocalSocket(stopped);
}

// As a socket unit starts it: the press is waiting on the socket before the resident
// runs, and is answered only after far more than the budget, once the toolkit is up.
void TestResident::thePressThatStartsTheResidentWaitsForIt()
{
    const QString path = residentSocketPath();
    const ShowClient client;
    // Greeted within the client's budget: on a busy machine this test's own greeting
    // may come too late, and that press is then, rightly, the client's own.
    bool served = false;
    for (int round = 0; round < 5 && !served; ++round) {
        mResident.reset();
        const int listening = Resident::listenResident(path).fd.release();
        QVERIFY(listening >= 0);
        const int fallbacksBefore = client.fallbacks();
        const std::unique_ptr<QProcess> press = client.press();
        pollfd waiting{listening, POLLIN, 0};
        QCOMPARE(poll(&waiting, 1, 5000), 1);
        const std::vector<int> greeted = Resident::greetWaitingAskers(listening);
        QCOMPARE(greeted.size(), std::size_t(1));
        // The toolkit's start, far past the client's own budget: the greeting alone keeps
        // the press waiting.
        QTest::qWait(3 * ZANFOR_SHOW_BUDGET_MS);
        Resident::Options options;
        options.keepSocketFile = true;
        mResident = std::make_unique<Resident>(listening, path, options);
        mResident->adopt(greeted);
        QVERIFY(spinUntil(
            [&] { return !visibleLaunchers().isEmpty() || press->state() == QProcess::NotRunning; }));
        served = !visibleLaunchers().isEmpty();
        if (served) {
            QTest::keyClick(visibleLaunchers().constFirst(), Qt::Key_Escape);
            QVERIFY(spinUntil([&] { return press->state() == QProcess::NotRunning; }));
            QCOMPARE(client.fallbacks(), fallbacksBefore);
        } else {
            QCOMPARE(client.fallbacks(), fallbacksBefore + 1);
        }
        QCOMPARE(press->exitCode(), 0);
        // The service manager listens there again once the resident has ended.
        mResident.reset();
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(unlink(QFile::encodeName(path).constData()), 0);
    }
    QVERIFY(served);
}

void TestResident::anotherUsersWaitingAskerIsNotGreeted()
{
    if (geteuid() != 0)
        QSKIP("needs root, to connect as another user");
    mResident.reset();
    const int listening = Resident::listenResident(mPath).fd.release();
    QVERIFY(listening >= 0);
    chmod(QFile::encodeName(mPath).constData(), 0777);
    const ChildRun other = startInChild([&] { return askResident(mPath, showRequest()); }, kOtherUser);
    pollfd waiting{listening, POLLIN, 0};
    QCOMPARE(poll(&waiting, 1, 5000), 1);
    QVERIFY(Resident::greetWaitingAskers(listening).empty());
    // Closed, with nothing said (perhaps before all of its request was sent).
    const std::optional<QByteArray> answer = finishChild(other, 5000);
    QVERIFY(answer);
    QVERIFY2(!answer->contains(ZANFOR_SHOW_STARTING), answer->constData());
    closeLocalSocket(listening);
}

void TestResident::connectionsTogetherHoldAtMostTheTotal()
{
    Resident::Options options;
    options.limits = {64 * 1024, 160 * 1024, 5000};
    startResident(mPath, options);
    // Requests that never end, of 60 KiB each: the third is past the total.
    const QByteArray partial = kShowRequestHeader.toByteArray() + QByteArray(60 * 1024, 'a');
    int held[3];
    for (int &fd : held) {
        fd = connectLocalSocket(mPath, 1000).fd.release();
        QVERIFY(fd >= 0);
        QVERIFY(sendAllLocal(fd, partial, 1000));
        // Read before the next comes, so that the third is the one past the total.
        QTRY_COMPARE(unreadByPeer(fd), 0);
    }
    const auto closedByResident = [](int fd) {
        char byte;
        return receiveLocal(fd, &byte, 1) == 0;
    };
    QTRY_VERIFY(closedByResident(held[2]));
    QVERIFY(!closedByResident(held[0]) && !closedByResident(held[1]));

    // A request that fits in what is left is served.
    const ChildRun asker = startInChild([&] { return askResident(mPath, showRequest()); });
    QTRY_COMPARE(visibleLaunchers().size(), 1);
    QTest::keyClick(visibleLaunchers().constFirst(), Qt::Key_Escape);
    QCOMPARE(finishChild(asker, 5000), std::optional<QByteArray>(kServed));
    for (int fd : held)
        closeLocalSocket(fd);
}

void TestResident::anotherSocketFileEndsTheResident_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("removed") << false;
    QTest::newRow("replaced by another resident's") << true;
}

void TestResident::anotherSocketFileEndsTheResident()
{
    QFETCH(bool, replaced);
    QSignalSpy unreachable(mResident.get(), &Resident::unreachable);
    QCOMPARE(unlink(QFile::encodeName(mPath).constData()), 0);
    const int other = replaced ? Resident::listenResident(mPath).fd.release() : -1;
    QCOMPARE(other >= 0, replaced);
    QTRY_COMPARE(unreachable.size(), 1);
    mResident.reset();
    // The other's file stays.
    QCOMPARE(QFileInfo::exists(mPath), replaced);
    closeLocalSocket(other);
}

// Each asker's environment goes with its cycle: a resident that serves many grows by
// none of them. What the toolkit itself keeps per window is the same for a value that
// never changes, so the two are compared.
void TestResident::changingEnvironmentsDoNotGrowTheResident()
{
    const auto cycles = [this](int count, bool unique) {
        for (int i = 0; i < count; ++i) {
            const QByteArray value(1024, unique ? char('a' + i % 26) : 'a');
            const QByteArray entry = "ZANFOR_VALUE_" + QByteArray::number(unique ? i : 0) + '=' + value;
            const int fd = connectLocalSocket(mPath, 1000).fd.release();
            if (fd < 0 || !sendAllLocal(fd, showRequest({entry}), 1000))
                return false;
            char buffer[64];
            QByteArray answer;
            const auto readSome = [&] {
                const qsizetype n = receiveLocal(fd, buffer, sizeof buffer);
                if (n > 0)
                    answer.append(buffer, n);
                return n;
            };
            const bool served = spinUntil([&] { return readSome() > 0 && answer == ZANFOR_SHOW_READY; }) &&
                                spinUntil([] { return visibleLaunchers().size() == 1; });
            if (served)
                QTest::keyClick(visibleLaunchers().constFirst(), Qt::Key_Escape);
            const bool ended = served && spinUntil([&] { return readSome() == 0; });
            closeLocalSocket(fd);
            if (!ended || answer != kServed || !spinUntil([] { return visibleLaunchers().isEmpty(); }))
                return false;
        }
        return true;
    };
    QVERIFY(cycles(100, false)); // the toolkit's own caches settle
    const auto inUse = [] { return long(mallinfo2().uordblks); };
    const long start = inUse();
    QVERIFY(cycles(500, false));
    const long same = inUse() - start;
    QVERIFY(cycles(500, true));
    const long unique = inUse() - start - same;
    qInfo("500 cycles: %+ld KiB with the same value, %+ld KiB with a unique 1 KB value each", same / 1024,
          unique / 1024);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // AddressSanitizer keeps what is freed in quarantine, and ThreadSanitizer's heap is
    // its own, which the C library's count does not see: the sizes say nothing here.
#else
    // 500 values kept would be 500 KiB and more.
    QVERIFY2(unique - same <= 128 * 1024, qPrintable(QString::number(unique - same)));
#endif
}

namespace {

// Steps a user takes in the launcher, each once its window is up. Run from timers, so
// that a step that opens a modal dialog (and so runs its loop until the dialog closes)
// does not hold up the next: that one is already waiting inside the dialog's loop.
// The timers go with the steps: a case that fails leaves none behind to run them.
struct UserSteps final : QObject {
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps;
    std::size_t done = 0;

    void start()
    {
        QTimer::singleShot(10, this, [this] { tryNext(); });
    }
    bool finished() const { return done == steps.size(); }

private:
    void tryNext()
    {
        if (finished())
            return;
        if (!steps[done].ready()) {
            QTimer::singleShot(10, this, [this] { tryNext(); });
            return;
        }
        const std::function<void()> act = steps[done].act;
        ++done;
        if (!finished())
            QTimer::singleShot(10, this, [this] { tryNext(); });
        act();
    }
};

template <typename Window> Window *modal()
{
    auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
    return window && window->isVisible() ? window : nullptr;
}

frmMain *launcher() { return visibleLaunchers().isEmpty() ? nullptr : visibleLaunchers().constFirst(); }

void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

using Steps = std::vector<UserSteps::Step>;
const Steps kToConfigure{{[] { return launcher() != nullptr; }, [] { click(launcher()->cmdListSetup); }},
                         {[] { return modal<frmConfigure>() != nullptr; }, [] {}}};
Steps then(Steps steps, const Steps &more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}
const Steps kToEditor =
    then(kToConfigure, {{[] { return true; }, [] { click(modal<frmConfigure>()->cmdLLAction[0]); }},
                        {[] { return modal<frmAdd>() != nullptr; }, [] {}}});
const UserSteps::Step kMessageBox{[] { return modal<QMessageBox>() != nullptr; }, [] {}};

} // namespace

Q_DECLARE_METATYPE(Steps)

void TestResident::anAskerThatGoesInADialogLeavesAResidentThatServes_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("helpPressed");
    QTest::newRow("Configure") << kToConfigure << false;
    QTest::newRow("item editor") << kToEditor << false;
    QTest::newRow("editor check message")
        << then(kToEditor, {{[] { return true; }, [] { click(modal<frmAdd>()->cmdWhat[0]); }}, kMessageBox})
        << false;
    QTest::newRow("file dialog") << then(kToEditor,
                                         {{[] { return true; }, [] { click(modal<frmAdd>()->cmdWhat[2]); }},
                                          {[] { return modal<QFileDialog>() != nullptr; }, [] {}}})
                                 << false;
    QTest::newRow("Delete question") << then(kToConfigure,
                                             {{[] { return modal<frmConfigure>()->listIndex() == 0; },
                                               [] { click(modal<frmConfigure>()->cmdLLAction[2]); }},
                                              kMessageBox})
                                     << false;
    QTest::newRow("Save Changes?") << then(kToConfigure, {{[] { return true; },
                                                           [] {
                                                               click(modal<frmConfigure>()->chkConfDeletes);
                                                               click(modal<frmConfigure>()->cmdChoice[0]);
                                                           }},
                                                          kMessageBox})
                                   << false;
    // Launch is enabled once the list has the focus, which the window must have first.
    QTest::newRow("launch error report")
        << Steps{{[] { return launcher() != nullptr && launcher()->isActiveWindow(); },
                  [] {
                      frmMain *window = launcher();
                      window->lstMainLaunch->setFocus();
                      window->lstMainLaunch->setCurrentIndex(window->lstMainLaunch->model()->index(1, 0));
                  }},
                 {[] { return launcher()->cmdLaunch->isEnabled(); }, [] { click(launcher()->cmdLaunch); }},
                 kMessageBox}
        << false;
    QTest::newRow("help request in progress")
        << Steps{{[] { return launcher() != nullptr; }, [] { click(launcher()->cmdHelp); }}} << true;
}

// Killing zanfor-show closes its launcher, as it would a fresh zanfor's: whatever
// dialog is open then, the resident closes the cycle's windows without a fault, writes
// nothing of what was not saved, and serves the next press.
void TestResident::anAskerThatGoesInADialogLeavesAResidentThatServes()
{
    QFETCH(Steps, steps);
    QFETCH(bool, helpPressed);
    useMessageBoxWindows(); // real boxes, with loops of their own
    const QByteArray ini =
        "[Settings]\r\nLaunch1=One,/usr/bin/true,/tmp\r\nLaunch2=Gone,/nonexistent/program,/tmp\r\n";
    mHome->writeIni(ini);
    for (int round = 0; round < 3; ++round) {
        QSignalSpy ended(mResident.get(), &Resident::cycleEnded);
        const ChildRun asker = startInChild([&] { return askResident(mPath, showRequest()); });
        // The help request is where the asker goes: the viewer's start is under way.
        bool helped = false;
        if (helpPressed)
            platformDoubles().showHelp = [&](const QString &, int, const QString &) {
                kill(asker.pid, SIGKILL);
                (void)finishChild(asker, 5000);
                helped = true;
            };
        UserSteps user;
        user.steps = steps;
        if (!helpPressed)
            user.steps.push_back({[] { return true; }, [&] { kill(asker.pid, SIGKILL); }});
        user.start();
        // A first file dialog or box of the process takes a while on a busy machine.
        QVERIFY2(spinUntil([&] { return user.finished(); }, 30000), qPrintable(QString::number(user.done)));
        QTRY_COMPARE(ended.size(), 1);
        platformDoubles().showHelp = {};
        QCOMPARE(helped, helpPressed);
        QVERIFY(!mResident->cycleOpen());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), window->metaObject()->className());
        (void)finishChild(asker, 5000);
        QCOMPARE(mHome->readIni(), ini);

        // The next press gets a launcher of its own, and ends as any other.
        const ChildRun next = startInChild([&] { return askResident(mPath, showRequest()); });
        QTRY_VERIFY(launcher() != nullptr);
        QCOMPARE(launcher()->launchList().count(), 2);
        QTest::keyClick(launcher(), Qt::Key_Escape);
        QCOMPARE(finishChild(next, 5000), std::optional<QByteArray>(kServed));
        QTRY_COMPARE(ended.size(), 2);
    }
    presentMessageBoxesWith(nullptr);
}

// The launcher is one window kept from press to press; whatever a cycle left moved
// (the focus, the default button, the selection and the list's scroll, the window's
// place, rows changed in place by Configure) the next opens as a new window would,
// and a list still the file's is kept as it is, row for row.
void TestResident::theKeptLauncherOpensAsANewOne()
{
    QByteArray ini = "[Settings]\r\n";
    for (int n = 1; n <= 60; ++n)
        ini +=
            "Launch" + QByteArray::number(n) + "=Item " + QByteArray::number(n) + ",/usr/bin/true,/tmp\r\n";
    mHome->writeIni(ini);
    QSignalSpy ended(mResident.get(), &Resident::cycleEnded);
    const ChildRun first = startInChild([&] { return askResident(mPath, showRequest()); });
    QTRY_VERIFY(launcher() != nullptr && launcher()->isActiveWindow());
    frmMain *kept = launcher();
    const QRect placed = kept->geometry();
    kept->lstMainLaunch->setFocus();
    kept->lstMainLaunch->setCurrentIndex(kept->launchList().index(50));
    QTRY_VERIFY(kept->cmdLaunch->isDefault());
    QVERIFY(kept->lstMainLaunch->verticalScrollBar()->value() > 0);
    kept->move(kept->pos() + QPoint(40, 30));
    UserSteps user;
    user.steps = then(kToConfigure, {{[] { return true; },
                                      [&] {
                                          // As Configure's Delete does, before it is saved.
                                          kept->launchList().removeAt(0);
                                          kill(first.pid, SIGKILL);
                                      }}});
    user.start();
    QVERIFY2(spinUntil([&] { return user.finished(); }, 30000), qPrintable(QString::number(user.done)));
    QTRY_COMPARE(ended.size(), 1);
    (void)finishChild(first, 5000);

    for (int cycle = 2; cycle <= 3; ++cycle) {
        // The third cycle follows one that changed nothing: its rows are the second's.
        QSignalSpy inserted(&kept->launchList(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&kept->launchList(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&kept->launchList(), &QAbstractItemModel::modelReset);
        const ChildRun next = startInChild([&] { return askResident(mPath, showRequest()); });
        QTRY_VERIFY(launcher() != nullptr);
        QCOMPARE(launcher(), kept);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(kept->cmdTaskMan));
        QVERIFY(!kept->cmdLaunch->isEnabled());
        QVERIFY(!kept->cmdLaunch->isDefault());
        QVERIFY(kept->cmdTaskMan->isDefault());
        QCOMPARE(kept->listIndex(), -1);
        QVERIFY(!kept->lstMainLaunch->currentIndex().isValid());
        QCOMPARE(kept->lstMainLaunch->verticalScrollBar()->value(), 0);
        QCOMPARE(kept->geometry(), placed);
        QCOMPARE(kept->launchList().count(), 60);
        QCOMPARE(kept->launchList().description(0), QStringLiteral("Item 1"));
        QCOMPARE(kept->cycle().gMainListIndex, qint16(0));
        if (cycle == 3)
            QCOMPARE(inserted.size() + removed.size() + reset.size(), 0);
        // The list's first focus selects the first item, as in a new window.
        QTest::keyClick(kept, Qt::Key_Tab);
        QTRY_COMPARE(kept->listIndex(), 0);
        QVERIFY(kept->cmdLaunch->isDefault());
        QTest::keyClick(kept, Qt::Key_Escape);
        QCOMPARE(finishChild(next, 5000), std::optional<QByteArray>(kServed));
        QTRY_COMPARE(ended.size(), cycle);
    }
}

namespace {

// Counts the paints of the whole launcher window, and the paints of any of its parts
// again after its first frame, until a control's paint asked for after them is seen.
// Within one frame each widget is painted once; the marker's own frame paints only
// within the marker.
class LauncherPaints final : public QObject {
public:
    int whole = 0;
    QStringList paintedAgain;
    QWidget *marker = nullptr;
    bool markerPainted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *window = widget ? qobject_cast<frmMain *>(widget->window()) : nullptr;
        if (event->type() != QEvent::Paint || !window)
            return false;
        const QRect rect = static_cast<QPaintEvent *>(event)->rect();
        if (widget == window && rect == window->rect())
            ++whole;
        if (widget == marker)
            markerPainted = true;
        const QRect inWindow(widget->mapTo(window, rect.topLeft()), rect.size());
        if (!mPainted.insert(widget).second && !(marker && marker->geometry().contains(inWindow)))
            paintedAgain << QStringLiteral("%1 %2,%3 %4x%5")
                                .arg(QString::fromLatin1(widget->metaObject()->className()))
                                .arg(inWindow.x())
                                .arg(inWindow.y())
                                .arg(inWindow.width())
                                .arg(inWindow.height());
        return false;
    }

private:
    std::set<QWidget *> mPainted;
};

} // namespace

// The first frame of a show is its last: the launcher, new or kept, shown soon after
// the last or once the last has lost the focus, is painted whole once, and no part of
// it again until something changes.
void TestResident::aShowPaintsTheLauncherWholeOnce()
{
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    // In a real X server the resident and its askers are on that server's display.
    if (onX) {
        qputenv("DISPLAY", kStartDisplay);
        Resident::Options options;
        options.limits.deadlineMs = 300;
        startResident(mPath, options);
    }
    QSignalSpy ended(mResident.get(), &Resident::cycleEnded);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        // The third comes as a later press does, after the toolkit took the focus from
        // the hidden window (the platform without a server never takes it).
        if (cycle == 3 && onX)
            QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == nullptr, 5000);
        LauncherPaints paints;
        qApp->installEventFilter(&paints);
        const ChildRun asker = startInChild([&] { return askResident(mPath, showRequest()); });
        QTRY_VERIFY(launcher() != nullptr && QApplication::focusWidget() == launcher()->cmdTaskMan);
        // A repaint still to come was asked for before this one, and comes with it.
        paints.marker = launcher()->Label2;
        paints.marker->update();
        QTRY_VERIFY(paints.markerPainted);
        qApp->removeEventFilter(&paints);
        QCOMPARE(paints.whole, 1);
        QVERIFY2(paints.paintedAgain.isEmpty(), qPrintable(paints.paintedAgain.join(QStringLiteral(", "))));
        QTest::keyClick(launcher(), Qt::Key_Escape);
        QCOMPARE(finishChild(asker, 5000), std::optional<QByteArray>(kServed));
        QTRY_COMPARE(ended.size(), cycle);
    }
}

namespace {

// A press the resident serves: its launcher comes, Esc closes it, and the press ends
// well without having fallen back to a fresh start.
void servedByTheResident(const ShowClient &client, QProcess &press)
{
    QVERIFY(
        spinUntil([&] { return !visibleLaunchers().isEmpty() || press.state() == QProcess::NotRunning; }));
    QCOMPARE(visibleLaunchers().size(), 1);
    QTest::keyClick(visibleLaunchers().constFirst(), Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return press.state() == QProcess::NotRunning; }));
    QCOMPARE(press.exitCode(), 0);
    QCOMPARE(client.fallbacks(), 0);
}

} // namespace

// The folder zanfor-show looks in and the one the resident listens in, for the ways
// the variables may be written: one path, byte for byte, and nothing made outside
// the temporary or runtime folder. In expected, "<real>" is <here> with its links
// resolved, "<tmp>" /tmp's; empty for no folder.
void TestResident::bothEndsFindOneSocketFolder_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("temporary");
    QTest::addColumn<QString>("expected");
    const QString none;
    const QString inSub = QStringLiteral("<real>/sub/") + fallbackName();
    const QString inTmp = QStringLiteral("<tmp>/") + fallbackName();
    QTest::newRow("runtime folder") << "<here>/run"
                                    << "<here>/sub"
                                    << "<real>/run";
    QTest::newRow("TMPDIR unset") << none << none << inTmp;
    QTest::newRow("TMPDIR as it should be") << none << "<here>/sub" << inSub;
    QTest::newRow("TMPDIR relative") << none << "sub" << inTmp;
    QTest::newRow("TMPDIR missing") << none << "<here>/missing" << inTmp;
    QTest::newRow("TMPDIR a file") << none << "<here>/run/../file" << inTmp;
    QTest::newRow("TMPDIR with //") << none << "<here>//sub//" << inSub;
    QTest::newRow("TMPDIR through a link") << none << "<here>/link" << inSub;
    QTest::newRow("TMPDIR with ..") << none << "<here>/run/../sub/." << inSub;
    QTest::newRow("TMPDIR the root") << none << "/" << inTmp;
    QTest::newRow("runtime folder relative") << "run"
                                             << "<here>/sub" << inSub;
    QTest::newRow("runtime folder open to others") << "<here>/open"
                                                   << "<here>/sub" << inSub;
    QTest::newRow("runtime folder a link") << "<here>/link"
                                           << "<here>/sub" << inSub;
    QTest::newRow("the fallback open to others") << none << "<here>/open" << QString();
}

void TestResident::bothEndsFindOneSocketFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, temporary);
    QFETCH(QString, expected);
    const SocketFolderVariables restored;
    const TmpFallback tmpFallback;
    const SocketFolderCase folders;
    QFile file(folders.here.path() + QStringLiteral("/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Someone else's, or left open: never taken.
    QVERIFY(QDir().mkpath(folders.here.path() + QStringLiteral("/open/") + fallbackName()));
    chmod(QFile::encodeName(folders.here.path() + QStringLiteral("/open/") + fallbackName()).constData(),
          0755);
    SocketFolderVariables::set(folders.value(runtime), folders.value(temporary));

    // Looked for first, as a press does: it makes nothing.
    char looked[PATH_MAX];
    const bool found = zanfor_socket_folder(looked, sizeof looked, 0);
    const QString resident = residentSocketPath();
    char folder[PATH_MAX];
    const QString client = zanfor_socket_folder(folder, sizeof folder, 0)
                               ? QFile::decodeName(folder) + QStringLiteral("/" ZANFOR_RESIDENT_SOCKET)
                               : QString();
    QCOMPARE(client, resident);
    expected.replace(QStringLiteral("<real>"), resolved(folders.here.path()))
        .replace(QStringLiteral("<tmp>"), resolved(QStringLiteral("/tmp")));
    QCOMPARE(resident,
             expected.isEmpty() ? QString() : expected + QStringLiteral("/" ZANFOR_RESIDENT_SOCKET));
    // Before the resident made the fallback, the press found it, or there was none.
    if (found)
        QCOMPARE(QFile::decodeName(looked), QFile::decodeName(folder));
    if (!expected.isEmpty())
        QVERIFY(isPrivateFolder(QFileInfo(resident).path()));
    QVERIFY(!madeAtTheRoot());
}

// Without XDG_RUNTIME_DIR, TMPDIR written any way: the real zanfor-show reaches the
// resident, and falls back to a fresh launcher not once.
void TestResident::aPressReachesTheResidentWithoutARuntimeFolder_data()
{
    QTest::addColumn<QString>("temporary");
    QTest::newRow("TMPDIR relative") << "sub";
    QTest::newRow("TMPDIR missing") << "<here>/missing";
    QTest::newRow("TMPDIR with //") << "<here>//sub//";
    QTest::newRow("TMPDIR through a link") << "<here>/link";
}

void TestResident::aPressReachesTheResidentWithoutARuntimeFolder()
{
    QFETCH(QString, temporary);
    const ShowClient client; // in the test's own temporary folder, made while it is there
    const SocketFolderVariables restored;
    const TmpFallback tmpFallback;
    const SocketFolderCase folders;
    SocketFolderVariables::set(QByteArray(), folders.value(temporary));
    const QString path = residentSocketPath();
    QVERIFY(!path.isEmpty());
    startResident(path, Resident::Options{});
    const std::unique_ptr<QProcess> press = client.press();
    servedByTheResident(client, *press);
    if (QTest::currentTestFailed())
        return;
    mResident.reset(); // its socket goes before the folders do
    QVERIFY(!madeAtTheRoot());
}

// The client takes the resident's answers whole, as they come, rather than a byte at
// a time: one served press costs it a few receives, not one per byte of "ready" and
// of the status. Seen through strace, where it is there to trace with.
void TestResident::aPressReceivesEachAnswerWhole()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("needs strace, to count the client's receives");
    const ShowClient client;
    startResident(residentSocketPath(), Resident::Options{});
    const QString trace = mHome->path() + QStringLiteral("/trace");
    const std::unique_ptr<QProcess> press =
        client.press({strace, QStringLiteral("-qq"), QStringLiteral("-e"),
                      QStringLiteral("trace=recvfrom,recvmsg,read"), QStringLiteral("-o"), trace});
    servedByTheResident(client, *press);
    if (QTest::currentTestFailed())
        return;
    QFile traced(trace);
    QVERIFY(traced.open(QIODevice::ReadOnly));
    qsizetype receives = 0;
    for (const QByteArray &line : traced.readAll().split('\n'))
        if (line.startsWith("recv"))
            ++receives;
    // "ready", then the status, or both in one where the status was there by then
    // (the launcher closed at once, a client slowed by the trace); a piece more where
    // either came in two.
    QVERIFY2(receives >= 1 && receives <= 4, QByteArray::number(receives).constData());
}

QTEST_MAIN(TestResident)
#include "tst_resident.moc"
