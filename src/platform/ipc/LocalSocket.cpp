/*
 * Carries requests between processes over stream sockets that have a file name, and uses the
 * kernel's record of the peer's user id to turn other users away. Listening, connecting and
 * accepting give an owned descriptor or the errno that stopped them. Since the sockets do not
 * block, connecting and sending do their own waiting against a clock, while receiving and
 * accepting return at once when nothing is there. A listener's file outlives its descriptor, so
 * its name is recorded by device and inode and removed separately.
 */
#include "platform/ipc/LocalSocket.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool addressOf(const QString &path, sockaddr_un &address)
{
    const QByteArray local = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The >= leaves room for the closing zero: with Linux's 108 bytes, a path of 107 fits and one
    // of 108 is refused. An empty path would begin with a zero byte, which Linux takes for an
    // abstract name without a file.
    if (local.isEmpty() || std::size_t(local.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, local.constData(), std::size_t(local.size()));
    return true;
}

// A new socket for path, with path's address filled in; -1 when either fails.
int socketFor(const QString &path, sockaddr_un &address)
{
    if (!addressOf(path, address))
        return -1;
    return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

bool bindAndListen(int fd, const sockaddr_un &address)
{
    return bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 && listen(fd, 64) == 0;
}

// Closes fd and fails with the errno that made it fail, not close's.
Opened closeAndFail(int fd)
{
    // Saved first because close may set errno itself.
    const int error = errno;
    closeLocalSocket(fd);
    return Opened::systemFailure(error);
}

// Stops at 0: 250 ms into a limit of 200 would give -50, which poll takes as waiting without end.
int remainingMs(const QElapsedTimer &clock, int timeoutMs)
{
    return std::max(0, timeoutMs - int(clock.elapsed()));
}

} // namespace

Opened listenLocalSocket(const QString &path)
{
    sockaddr_un address;
    const int fd = socketFor(path, address);
    if (fd < 0)
        return Opened::systemFailure(errno);
    if (bindAndListen(fd, address))
        return Opened::descriptor(fd);
    if (errno == EADDRINUSE) {
        // A live listener of our own keeps the name; anything else there is stale or
        // not ours to talk to, and gives way.
        const bool ownListener = [&path] {
            // Connecting is the test, since a socket file stays behind when its listener ends. The
            // probe closes on return, so a live listener sees a connection that brings no bytes.
            const Opened probe = connectLocalSocket(path, 200);
            return probe && isOwnUserPeer(probe.fd.get());
        }();
        // The bind that failed left fd unbound, so the same socket can be bound once the old name
        // is gone.
        if (!ownListener && unlink(address.sun_path) == 0 && bindAndListen(fd, address))
            return Opened::descriptor(fd);
        // The probe's own calls may have changed errno, which closeAndFail reads next.
        if (ownListener)
            errno = EADDRINUSE;
    }
    return closeAndFail(fd);
}

Opened connectLocalSocket(const QString &path, int timeoutMs)
{
    sockaddr_un address;
    const int fd = socketFor(path, address);
    if (fd < 0)
        return Opened::systemFailure(errno);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return Opened::descriptor(fd);
        // A full backlog says EAGAIN; the listener may take the next one soon.
        if (errno != EAGAIN && errno != EINTR)
            break;
        // Checked after an attempt, so even a timeout of 0 tries once; 200 allows about 20 tries,
        // 10 ms apart.
        if (remainingMs(clock, timeoutMs) == 0) {
            errno = ETIMEDOUT;
            break;
        }
        usleep(10'000);
    }
    return closeAndFail(fd);
}

Opened acceptOwnUserConnection(int listening)
{
    for (;;) {
        const int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // ECONNABORTED concerns one client that left before it was accepted; the next may be
        // waiting.
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED))
            continue;
        if (fd < 0)
            return Opened::systemFailure(errno);
        if (isOwnUserPeer(fd))
            return Opened::descriptor(fd);
        closeLocalSocket(fd);
    }
}

std::optional<uid_t> peerUserId(int socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool isOwnUserPeer(int socket)
{
    const std::optional<uid_t> peer = peerUserId(socket);
    // A peer whose credentials cannot be read counts as a stranger.
    return peer && *peer == geteuid();
}

bool sendAllLocal(int socket, const QByteArray &bytes, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed other end into an EPIPE error instead of a SIGPIPE that
        // could end the process.
        const ssize_t n =
            send(socket, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd wait{socket, POLLOUT, 0};
        // The limit covers the whole transfer, not each wait: after 150 of 200 ms, poll gets 50. A
        // false result may come after part of the bytes has gone out.
        const int left = remainingMs(clock, timeoutMs);
        if (left == 0 || poll(&wait, 1, left) <= 0)
            return false;
    }
    return true;
}

qsizetype receiveLocal(int socket, char *buffer, qsizetype size)
{
    ssize_t n;
    do
        n = recv(socket, buffer, std::size_t(size), 0);
    while (n < 0 && errno == EINTR);
    return n;
}

qsizetype receiveLocal(int socket, char *buffer, qsizetype size, std::vector<UniqueDescriptor> &descriptors)
{
    // Room for a few more than the three standard streams a client hands over.
    alignas(cmsghdr) char control[CMSG_SPACE(8 * sizeof(int))];
    iovec piece{buffer, std::size_t(size)};
    msghdr message{};
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do
        n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return n;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // cmsg_len counts the header as well: with three descriptors, 12 bytes remain after taking
        // it off, and 12 / 4 gives 3.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            // Copied bytewise because the data need not be aligned for an int.
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            // Each descriptor gets its owner before the truncation check below can return, or its
            // number would be lost while still open.
            descriptors.emplace_back(fd);
        }
    }
    if (message.msg_flags & MSG_CTRUNC) {
        errno = EMSGSIZE;
        return -1;
    }
    return n;
}

void closeLocalSocket(int socket)
{
    if (socket >= 0)
        (void)close(socket); // what was to be sent was sent, or its failure was seen
}

bool isResourceShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

LocalSocketName localSocketName(const QString &path)
{
    struct stat st {};
    // Inode 0 stays as the mark for "no socket here".
    if (stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {path};
    return {path, quint64(st.st_dev), quint64(st.st_ino)};
}

void removeLocalSocketName(const LocalSocketName &name)
{
    const LocalSocketName now = localSocketName(name.path);
    // If inode 7 was recorded and a newer listener's file has 8, the file stays. A name recorded
    // without a socket removes nothing.
    if (name.inode != 0 && now.device == name.device && now.inode == name.inode)
        (void)unlink(QFile::encodeName(name.path).constData()); // gone already is as good
}
