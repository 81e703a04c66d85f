/*
 * Stages what a service manager hands over, descriptor 3 and the LISTEN_ variables, and checks
 * which of it takeActivationSocket accepts. Every row is played out in a child process, since
 * descriptors and environment belong to a whole process. The child sets up its row, makes the call
 * and puts the outcome into a short text, and the test compares the beginning of that text with
 * the row's expectation.
 */
#include "platform/ipc/SocketActivation.h"

#include "platform/ipc/LocalSocket.h"

#include "support/ChildProcess.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class Passed { Nothing, ListeningHere, ListeningElsewhere, Connected, NotASocket };

// Descriptor 3 as a service manager would leave it, made in a child of its own so
// that the test's own descriptors stay as they are.
void passAsDescriptor3(Passed passed, const QString &here, const QString &elsewhere)
{
    int fd = -1;
    switch (passed) {
    // Leaves before the dup2, so descriptor 3 stays whatever the child already has there.
    case Passed::Nothing:
        return;
    case Passed::ListeningHere:
        // release() takes the number out of the temporary result, which is gone at the end of the
        // statement, so the socket is still open for dup2.
        fd = listenLocalSocket(here).fd.release();
        break;
    case Passed::ListeningElsewhere:
        fd = listenLocalSocket(elsewhere).fd.release();
        break;
    case Passed::Connected: {
        int pair[2];
        // pair[1] stays open in the child, so pair[0] is still connected when the call looks at
        // it.
        fd = socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0 ? pair[0] : -1;
        break;
    }
    case Passed::NotASocket:
        fd = open("/dev/null", O_RDONLY);
        break;
    }
    // When fd is already 3, dup2 changes nothing and leaves the descriptor's flags alone, which is
    // why the flags are cleared below in either case. abort() ends the child, so a failed setup
    // gives no answer that could be taken for a result.
    if (fd < 0 || dup2(fd, 3) != 3)
        std::abort();
    // As passed: inherited, and blocking.
    (void)fcntl(3, F_SETFD, 0);
    (void)fcntl(3, F_SETFL, fcntl(3, F_GETFL) & ~O_NONBLOCK);
}

} // namespace

class TestSocketActivation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyOneListeningSocketAtTheResidentsPathIsTaken_data();
    void onlyOneListeningSocketAtTheResidentsPathIsTaken();
};

void TestSocketActivation::onlyOneListeningSocketAtTheResidentsPathIsTaken_data()
{
    QTest::addColumn<Passed>("passed");
    // The rows are built in the parent, which cannot know the child's pid yet. An empty value
    // leaves the variable untouched.
    QTest::addColumn<QByteArray>("pid"); // "self" for the child's own
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("nothing passed") << Passed::Nothing << QByteArray() << QByteArray() << QByteArray("none");
    QTest::newRow("passed to another process")
        << Passed::ListeningHere << QByteArray("1") << QByteArray("1") << QByteArray("none");
    QTest::newRow("the resident's socket")
        << Passed::ListeningHere << QByteArray("self") << QByteArray("1") << QByteArray("taken");
    QTest::newRow("two sockets") << Passed::ListeningHere << QByteArray("self") << QByteArray("2")
                                 << QByteArray("refused: 2 sockets were passed");
    // The expected text stops before the path, which changes from run to run with the temporary
    // folder.
    QTest::newRow("listening elsewhere")
        << Passed::ListeningElsewhere << QByteArray("self") << QByteArray("1")
        << QByteArray("refused: the passed socket listens at");
    QTest::newRow("connected, not listening") << Passed::Connected << QByteArray("self") << QByteArray("1")
                                              << QByteArray("refused: the passed socket is not a listening");
    QTest::newRow("not a socket") << Passed::NotASocket << QByteArray("self") << QByteArray("1")
                                  << QByteArray("refused: the passed socket is not a listening");
}

void TestSocketActivation::onlyOneListeningSocketAtTheResidentsPathIsTaken()
{
    QFETCH(Passed, passed);
    QFETCH(QByteArray, pid);
    QFETCH(QByteArray, count);
    QFETCH(QByteArray, expected);
    const QTemporaryDir folder;
    const QString here = folder.path() + QStringLiteral("/resident.socket");
    const QString elsewhere = folder.path() + QStringLiteral("/other.socket");
    const std::optional<QByteArray> answer = runInChild(
        [&]() -> QByteArray {
            passAsDescriptor3(passed, here, elsewhere);
            if (!pid.isEmpty())
                qputenv("LISTEN_PID", pid == "self" ? QByteArray::number(getpid()) : pid);
            if (!count.isEmpty())
                qputenv("LISTEN_FDS", count);
            // Set in every row, even with nothing passed, so the check for leftovers has something
            // to find each time.
            qputenv("LISTEN_FDNAMES", "zanfor-resident.socket");
            const std::optional<Opened> taken = takeActivationSocket(here);
            // Programs started later must not take them for theirs, whatever came of it.
            if (qEnvironmentVariableIsSet("LISTEN_PID") || qEnvironmentVariableIsSet("LISTEN_FDS") ||
                qEnvironmentVariableIsSet("LISTEN_FDNAMES"))
                return "variables left";
            if (!taken)
                return "none";
            if (!*taken)
                return "refused: " + taken->outcome.reason.toUtf8();
            if (taken->fd.get() != 3 || fcntl(3, F_GETFD) != FD_CLOEXEC || !(fcntl(3, F_GETFL) & O_NONBLOCK))
                return "taken as it was passed, inherited or blocking";
            return "taken";
        },
        5000);
    QVERIFY(answer);
    QVERIFY2(answer->startsWith(expected), answer->constData());
}

QTEST_GUILESS_MAIN(TestSocketActivation)
#include "tst_socketactivation.moc"
