#pragma once

#include "platform/base/Outcome.h"

#include "platform/base/UniqueDescriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include <sys/types.h>

// Unix-domain stream sockets for requests between the processes of one user. Every
// descriptor is close-on-exec and non-blocking.

/// Listens at path. A socket file left there by a process that has ended, or one
/// that belongs to someone else, is replaced; EADDRINUSE when a process of this
/// user is listening there already.
Opened listenLocalSocket(const QString &path);
/// Connects to whoever listens at path, waiting at most timeoutMs for room.
Opened connectLocalSocket(const QString &path, int timeoutMs);
/// The next connection waiting on a listening socket from a process of this user;
/// those of other users are closed on the way. The error EAGAIN when there is none.
Opened acceptOwnUserConnection(int listening);
/// The user id of the process at the other end, as it was when it connected or
/// started listening.
std::optional<uid_t> peerUserId(int socket);
/// Whether the other end runs as this process's own user.
bool isOwnUserPeer(int socket);
/// Sends all of bytes within timeoutMs.
bool sendAllLocal(int socket, const QByteArray &bytes, int timeoutMs);
/// What is there to read, at most size bytes: > 0 read, 0 the other end closed,
/// -1 nothing now (EAGAIN) or failed.
qsizetype receiveLocal(int socket, char *buffer, qsizetype size);
/// As receiveLocal, and the descriptors that came with those bytes are appended to
/// descriptors (close-on-exec). Bytes that came with more descriptors than fit in
/// one message fail with EMSGSIZE, the ones that did fit closed.
qsizetype receiveLocal(int socket, char *buffer, qsizetype size, std::vector<UniqueDescriptor> &descriptors);
void closeLocalSocket(int socket);
/// A socket file as it was when the socket started listening there.
struct LocalSocketName {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
};
/// What is at path now.
LocalSocketName localSocketName(const QString &path);
/// Removes the socket file, unless something else has taken its name since.
void removeLocalSocketName(const LocalSocketName &name);
/// Whether the error of a failed accept means that descriptors or memory ran out,
/// so that waiting a little may help.
bool isResourceShortage(int error);
