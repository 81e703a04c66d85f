#include "help/HelpRequest.h"
#include "help/HelpRequestServer.h"

#include "platform/ipc/LocalSocket.h"

#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>

#include <cerrno>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class TestHelpServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestInPiecesIsShown();
    void nameGoesWithTheServer();
    void overlongOrSlowRequestIsDropped_data();
    void overlongOrSlowRequestIsDropped();
    void anotherUsersRequestIsRefused();
    void keepsListeningWhenDescriptorsRunOut();
    void secondViewerHandsEveryFieldOver_data();
    void secondViewerHandsEveryFieldOver();
    void anotherUsersSocketIsNeverUsed_data();
    void anotherUsersSocketIsNeverUsed();
};

namespace {

const HelpRequest kRequest{QStringLiteral("ZANFOR.HLP"), 41019,
                           QStringLiteral("Über <img src=\"x\"> & more")};

QString socketIn(const TestHome &home) { return home.path() + QStringLiteral("/run/zanfor-help.socket"); }

// Sends bytes in pieces, the event loop running in between, as a slow client would.
int sendInPieces(const QString &path, const QByteArray &bytes, qsizetype piece, int pauseMs)
{
    const int fd = connectLocalSocket(path, 1000).fd.release();
    if (fd < 0)
        return -1;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        if (!sendAllLocal(fd, bytes.mid(at, piece), 1000))
            break;
        QTest::qWait(pauseMs);
    }
    return fd;
}

// Whether the server closed the connection within timeoutMs.
bool closedByServer(int fd, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        char buffer[256];
        const qsizetype n = receiveLocal(fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EAGAIN))
            return true;
        QTest::qWait(10);
    }
    return false;
}

// Whether a viewer of our own listens at path, within timeoutMs.
bool ownViewerListensAt(const QString &path, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const int fd = connectLocalSocket(path, 100).fd.release();
        const bool ours = fd >= 0 && isOwnUserPeer(fd);
        closeLocalSocket(fd);
        if (ours)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// What the test sends the listener below once the case is over.
constexpr QByteArrayView kCaseOver = "the case is over\n";

// A listener of another user: it takes every connection and counts them and what
// arrives on them, until one says kCaseOver (not counted); it returns "connections
// bytes". The connections come in the order they were made, so that one comes last.
QByteArray countWhatArrives(int listening)
{
    if (listen(listening, 16) != 0)
        return "listen failed";
    qint64 connections = 0, received = 0;
    for (;;) {
        pollfd wait{listening, POLLIN, 0};
        if (poll(&wait, 1, 30000) <= 0)
            return "the case never ended";
        const int fd = accept(listening, nullptr, nullptr);
        if (fd < 0)
            continue;
        QByteArray arrived;
        char buffer[4096];
        pollfd more{fd, POLLIN, 0};
        while (poll(&more, 1, 1000) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            arrived.append(buffer, n);
        }
        close(fd);
        if (arrived == kCaseOver)
            return QByteArray::number(connections) + ' ' + QByteArray::number(received);
        ++connections;
        received += arrived.size();
    }
}

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray local = QFile::encodeName(path);
    std::memcpy(address.sun_path, local.constData(), std::size_t(local.size()));
    return address;
}

int boundSocket(const QString &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits until the planted listener answers as the other user.
bool otherUserListensAt(const QString &path)
{
    for (int i = 0; i < 200; ++i) {
        const int fd = connectLocalSocket(path, 100).fd.release();
        const auto peer = fd >= 0 ? peerUserId(fd) : std::nullopt;
        closeLocalSocket(fd);
        if (peer && *peer == kOtherUser)
            return true;
        QTest::qWait(20);
    }
    return false;
}

} // namespace

void TestHelpServer::requestInPiecesIsShown()
{
    TestHome home;
    HelpRequestServer server;
    QVERIFY(server.listen(socketIn(home)));
    QSignalSpy received(&server, &HelpRequestServer::requestReceived);
    const int fd = sendInPieces(socketIn(home), kRequest.encode(), 5, 20);
    QVERIFY(fd >= 0);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).value<HelpRequest>(), kRequest);
    QVERIFY(closedByServer(fd, 1000));
    closeLocalSocket(fd);
    QCOMPARE(server.openConnections(), std::size_t(0));

    {
        // A second server of the same user leaves the name to the first.
        HelpRequestServer second;
        const Outcome listening = second.listen(socketIn(home));
        QVERIFY(!listening);
        QCOMPARE(listening.error, EADDRINUSE);
    }
    QVERIFY(QFile::exists(socketIn(home)));
}

void TestHelpServer::nameGoesWithTheServer()
{
    TestHome home;
    {
        HelpRequestServer server;
        QVERIFY(server.listen(socketIn(home)));
        QVERIFY(QFile::exists(socketIn(home)));
    }
    QVERIFY(!QFile::exists(socketIn(home)));
}

void TestHelpServer::overlongOrSlowRequestIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("deadlineMs");
    QTest::newRow("64 KiB and more without an end") << QByteArray(kMaxHelpRequestBytes + 4096, 'A') << 5000;
    QTest::newRow("never complete") << QByteArray("Zm9v\n1\n") << 300;
}

void TestHelpServer::overlongOrSlowRequestIsDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, deadlineMs);
    TestHome home;
    HelpRequestServer server({kMaxHelpRequestBytes, HelpRequestServer::kLimits.maxTotalBytes, deadlineMs});
    QVERIFY(server.listen(socketIn(home)));
    QSignalSpy received(&server, &HelpRequestServer::requestReceived);
    const int fd = sendInPieces(socketIn(home), bytes, 8192, 0);
    QVERIFY(fd >= 0);
    QVERIFY(closedByServer(fd, deadlineMs + 2000));
    closeLocalSocket(fd);
    QCOMPARE(received.size(), 0);
    QCOMPARE(server.openConnections(), std::size_t(0));
}

void TestHelpServer::anotherUsersRequestIsRefused()
{
    if (geteuid() != 0)
        QSKIP("needs root, to connect as another user");
    TestHome home;
    // Opened to everyone on purpose: the user id on the connection is what must refuse.
    const QString folder = home.path() + QStringLiteral("/open");
    QDir().mkpath(folder);
    chmod(QFile::encodeName(home.path()).constData(), 0755);
    chmod(QFile::encodeName(folder).constData(), 0777);
    const QString path = folder + QStringLiteral("/zanfor-help.socket");
    HelpRequestServer server;
    QVERIFY(server.listen(path));
    chmod(QFile::encodeName(path).constData(), 0777);
    QSignalSpy received(&server, &HelpRequestServer::requestReceived);

    // The child sends its request and waits until the server has closed the
    // connection: the server has then done all it will with it.
    const auto sendAs = [&](std::optional<unsigned> user, const HelpRequest &request) {
        const ChildRun child = startInChild(
            [&] {
                const int fd = connectLocalSocket(path, 1000).fd.release();
                if (fd < 0 || !sendAllLocal(fd, request.encode(), 1000))
                    return QByteArray("failed");
                pollfd end{fd, POLLIN, 0};
                char byte;
                return QByteArray(poll(&end, 1, 10000) == 1 && receiveLocal(fd, &byte, 1) <= 0 ? "closed"
                                                                                               : "left open");
            },
            user);
        // The server takes the connection while the child runs; one that never ends is
        // killed, and gives nothing.
        (void)QTest::qWaitFor([&] { return childHasEnded(child); }, 15000);
        return finishChild(child, 5000);
    };
    HelpRequest another = kRequest;
    another.title = QStringLiteral("Another user's");
    QCOMPARE(sendAs(kOtherUser, another), std::optional<QByteArray>("closed"));
    QCOMPARE(received.size(), 0);
    QCOMPARE(sendAs(std::nullopt, kRequest), std::optional<QByteArray>("closed"));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).value<HelpRequest>(), kRequest);
}

void TestHelpServer::keepsListeningWhenDescriptorsRunOut()
{
    TestHome home;
    HelpRequestServer server({kMaxHelpRequestBytes, HelpRequestServer::kLimits.maxTotalBytes, 5000, 50});
    QVERIFY(server.listen(socketIn(home)));
    QSignalSpy received(&server, &HelpRequestServer::requestReceived);

    // Written after the request: once the loop has seen it, it has had a pass in which
    // the listening socket was ready too, so the server has tried to take the connection.
    int marker[2];
    QCOMPARE(pipe(marker), 0);
    bool markerSeen = false;
    QSocketNotifier markerWatch(marker[0], QSocketNotifier::Read);
    connect(&markerWatch, &QSocketNotifier::activated, this, [&] {
        markerSeen = true;
        markerWatch.setEnabled(false);
    });

    rlimit old{};
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::vector<int> held;
    for (int fd; (fd = dup(0)) >= 0;)
        held.push_back(fd);
    QCOMPARE(errno, EMFILE);

    const sockaddr_un address = addressOf(socketIn(home));
    QCOMPARE(::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    QVERIFY(sendAllLocal(client, kRequest.encode(), 1000));
    QCOMPARE(write(marker[1], "x", 1), ssize_t(1));
    QTRY_VERIFY(markerSeen);
    QCOMPARE(received.size(), 0);

    for (const int fd : held)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    QTRY_COMPARE(received.size(), 1);
    close(client);
    close(marker[0]);
    close(marker[1]);
    // Still listening: the next request is served too.
    closeLocalSocket(sendInPieces(socketIn(home), kRequest.encode(), 4096, 0));
    QTRY_COMPARE(received.size(), 2);
}

void TestHelpServer::secondViewerHandsEveryFieldOver_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("arrives");
    QTest::newRow("markup and non-ASCII") << kRequest.title << kRequest.title;
    // Longer than a request may be once encoded; a window title is cut to fit.
    const QString longTitle = QString(100'000, u'x');
    QTest::newRow("100,000 characters") << longTitle << longTitle.left(1024);
}

void TestHelpServer::secondViewerHandsEveryFieldOver()
{
    QFETCH(QString, title);
    QFETCH(QString, arrives);
    TestHome home;
    HelpRequestServer running;
    QVERIFY(running.listen(helpSocketPath()));
    QSignalSpy received(&running, &HelpRequestServer::requestReceived);
    QProcess second;
    second.start(QStringLiteral(ZANFOR_HELP_PROGRAM),
                 {"--file", kRequest.file, "--context", QString::number(kRequest.context), "--title", title});
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    QCOMPARE(received.at(0).at(0).value<HelpRequest>(),
             (HelpRequest{kRequest.file, kRequest.context, arrives}));
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 5000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0); // it handed over and opened no window of its own
}

void TestHelpServer::anotherUsersSocketIsNeverUsed_data()
{
    QTest::addColumn<bool>("sharedRuntimeFolder");
    QTest::newRow("XDG_RUNTIME_DIR open to everyone") << true;
    QTest::newRow("another user's listener in our own folder") << false;
}

void TestHelpServer::anotherUsersSocketIsNeverUsed()
{
    QFETCH(bool, sharedRuntimeFolder);
    if (geteuid() != 0)
        QSKIP("needs root, to listen as another user");
    TestHome home;
    QString runtime = home.path() + QStringLiteral("/run");
    QString ownSocket = runtime + QStringLiteral("/zanfor-help.socket");
    const QString temporary = home.path() + QStringLiteral("/tmp");
    QDir().mkpath(temporary);
    ChildRun planted;
    QString plantedAt = ownSocket;
    if (sharedRuntimeFolder) {
        // Like /tmp: anyone may make a name there, and someone did.
        runtime = home.path() + QStringLiteral("/shared");
        QDir().mkpath(runtime);
        chmod(QFile::encodeName(home.path()).constData(), 0755);
        chmod(QFile::encodeName(runtime).constData(), 01777);
        ownSocket = temporary + QStringLiteral("/zanfor-%1/zanfor-help.socket").arg(geteuid());
        plantedAt = runtime + QStringLiteral("/zanfor-help.socket");
        planted = startInChild([plantedAt] { return countWhatArrives(boundSocket(plantedAt)); }, kOtherUser);
        QVERIFY(otherUserListensAt(plantedAt));
    } else {
        // Bound by us, listening as the other user: the connection names that user.
        const int fd = boundSocket(ownSocket);
        QVERIFY(fd >= 0);
        planted = startInChild([fd] { return countWhatArrives(fd); }, kOtherUser);
        close(fd);
        QVERIFY(otherUserListensAt(ownSocket));
    }

    // The listener stays reachable through a link of its own when the viewer takes the
    // name for a socket of its own.
    const QString listenerLink = home.path() + QStringLiteral("/planted-listener");
    QCOMPARE(link(QFile::encodeName(plantedAt).constData(), QFile::encodeName(listenerLink).constData()), 0);

    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    viewer.setProcessEnvironment(environment);
    viewer.start(QStringLiteral(ZANFOR_HELP_PROGRAM), {"--context", "300", "--title", "Secret title"});
    // It told the other user nothing, and serves from a socket of its own.
    QVERIFY(ownViewerListensAt(ownSocket, 10000));
    QCOMPARE(viewer.state(), QProcess::Running);
    viewer.kill();
    QVERIFY(viewer.waitForFinished(5000));
    // All the viewer did has reached the listener before this.
    const int over = connectLocalSocket(listenerLink, 1000).fd.release();
    QVERIFY(over >= 0);
    QVERIFY(sendAllLocal(over, kCaseOver.toByteArray(), 1000));
    closeLocalSocket(over);

    // Nothing of the request reached the other user. Through a shared folder the
    // viewer never even connected (only our own check did); in our own folder it
    // connected, saw whose socket it was, and said nothing.
    const std::optional<QByteArray> seen = finishChild(planted, 10000);
    QVERIFY(seen);
    const QList<QByteArray> counts = seen->split(' ');
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts[1], QByteArray("0"));
    if (sharedRuntimeFolder)
        QCOMPARE(counts[0], QByteArray("1"));
    else
        QVERIFY2(counts[0].toInt() >= 2, seen->constData());
}

QTEST_MAIN(TestHelpServer)
#include "tst_helpserver.moc"
