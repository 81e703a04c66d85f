/*
 * Reads a whole file into memory under a size limit, together with an identity that tells later
 * whether it is still the same file. The path variant opens the file and passes the descriptor to
 * the other one, which checks type and size on that descriptor before its first read, so check and
 * bytes concern the same file even if the name is replaced meanwhile.
 */
#include "platform/files/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

FileRead failed(const QString &reason)
{
    FileRead read;
    read.status = FileRead::Status::Failed;
    read.reason = reason;
    return read;
}

} // namespace

FileIdentity fileIdentity(const struct stat &st)
{
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return {static_cast<quint64>(st.st_dev),
            static_cast<quint64>(st.st_ino),
            static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<quint32>(st.st_mode),
            static_cast<quint32>(st.st_uid),
            static_cast<quint32>(st.st_gid)};
}
FileIdentity fileIdentityAt(const QString &path)
{
    struct stat st {};
    // Every failure of stat gives the default identity, not just a missing file.
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? fileIdentity(st) : FileIdentity{};
}

QString tooLargeReason(qint64 maxBytes)
{
    return QStringLiteral("The file is larger than %1 MiB.").arg(maxBytes / (1024 * 1024));
}

QString notReadableReason(const struct stat &st, qint64 maxBytes)
{
    if (S_ISDIR(st.st_mode))
        return systemReason(EISDIR);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("It is not a regular file.");
    if (st.st_size > maxBytes)
        return tooLargeReason(maxBytes);
    return {};
}

Opened openForReading(const QString &path)
{
    // O_NONBLOCK keeps open from waiting for a FIFO's writer, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    return fd >= 0 ? Opened::descriptor(fd) : Opened::systemFailure(errno);
}

FileRead readRegularFile(int fd, qint64 maxBytes)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return failed(systemReason(errno));
    if (const QString reason = notReadableReason(st, maxBytes); !reason.isEmpty())
        return failed(reason);

    // The file may still grow while it is read: one byte past the limit says so.
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        // A 10-byte file starts with room for 11, so normally the next read gives 0 and nothing
        // grows. If 11 bytes do arrive, the buffer goes to 4096, or to maxBytes + 1 when that is
        // less.
        if (have == bytes.size()) {
            if (have > maxBytes)
                return failed(tooLargeReason(maxBytes));
            bytes.resize(qMin<qsizetype>(maxBytes + 1, qMax<qsizetype>(have * 2, 4096)));
        }
        const ssize_t n = read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(systemReason(errno));
        if (n == 0)
            break;
        have += n;
    }
    if (have > maxBytes)
        return failed(tooLargeReason(maxBytes));
    bytes.truncate(have);
    FileRead read;
    read.status = FileRead::Status::Read;
    read.bytes = std::move(bytes);
    // This status was taken before the first read, so a write during reading can still be noticed
    // by comparing with the disk.
    read.identity = fileIdentity(st);
    return read;
}

FileRead readRegularFile(const QString &path, qint64 maxBytes)
{
    const Opened opened = openForReading(path);
    if (!opened) {
        if (opened.outcome.error == ENOENT || opened.outcome.error == ENOTDIR)
            return {};
        return failed(opened.outcome.reason);
    }
    return readRegularFile(opened.fd.get(), maxBytes); // closed with opened: read only, nothing to lose
}
