/*
 * Takes over descriptor 3 when the environment says it was passed to this very process, after
 * checking its type, listening state and bound path. The result is nullopt when no socket was
 * meant for this process, and a failure when one was but does not fit.
 */
#include "platform/ipc/SocketActivation.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Where the service manager puts the first socket it passes.
constexpr int kFirstPassedDescriptor = 3;

int socketOption(int fd, int option)
{
    int value = 0;
    socklen_t size = sizeof value;
    return getsockopt(fd, SOL_SOCKET, option, &value, &size) == 0 ? value : -1;
}

QString boundPath(int fd)
{
    sockaddr_un address{};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
        address.sun_family != AF_UNIX || size <= offsetof(sockaddr_un, sun_path))
        return {};
    // An abstract name starts with a zero byte, so it comes out empty, as an unnamed socket does.
    return QFile::decodeName(
        QByteArray(address.sun_path, qstrnlen(address.sun_path, size - offsetof(sockaddr_un, sun_path))));
}

Opened refused(const QString &why) { return {UniqueDescriptor(), Outcome::failure(why)}; }

} // namespace

std::optional<Opened> takeActivationSocket(const QString &path)
{
    // Both values are copied before the variables are removed below.
    const QByteArray pid = qgetenv("LISTEN_PID");
    const QByteArray count = qgetenv("LISTEN_FDS");
    // unsetenv fails only for a malformed name, and these are well formed.
    (void)unsetenv("LISTEN_PID");
    (void)unsetenv("LISTEN_FDS");
    (void)unsetenv("LISTEN_FDNAMES");
    // With LISTEN_PID at 4711, a child numbered 4712 that inherited it gets nullopt, as does text
    // that is no number.
    bool isNumber = false;
    // Variables inherited from a parent that was started this way are not for us.
    if (count.isEmpty() || pid.toLongLong(&isNumber) != getpid() || !isNumber)
        return std::nullopt;
    if (count != "1")
        return refused(QStringLiteral("%1 sockets were passed, one listening socket is expected")
                           .arg(QString::fromLatin1(count)));
    const int fd = kFirstPassedDescriptor;
    if (socketOption(fd, SO_TYPE) != SOCK_STREAM || socketOption(fd, SO_ACCEPTCONN) != 1)
        return refused(QStringLiteral("the passed socket is not a listening stream socket"));
    const QString bound = boundPath(fd);
    if (bound != path)
        return refused(QStringLiteral("the passed socket listens at %1, not at %2")
                           .arg(bound.isEmpty() ? QStringLiteral("no unix socket path") : bound, path));
    // F_SETFL replaces the status flags as a whole, so the present ones are read first and
    // O_NONBLOCK is added to them.
    const int flags = fcntl(fd, F_GETFL);
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return Opened::systemFailure(errno);
    return Opened::descriptor(fd);
}
