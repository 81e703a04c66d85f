#pragma once

#include "platform/base/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct stat;

/// A file as the system tells files apart: when any of these differs, the file was
/// replaced or written since, or who may read it has changed. A missing file has the
/// default identity.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint32 mode = 0;
    quint32 owner = 0;
    quint32 group = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
FileIdentity fileIdentity(const struct stat &st);
/// The identity of the file at path now (through links, as it is read); the default
/// one when there is none.
FileIdentity fileIdentityAt(const QString &path);

/// What reading a file gave.
struct FileRead {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Missing;
    QByteArray bytes;
    FileIdentity identity;
    /// Why it failed: the system's words, or that the file is too large.
    QString reason;
};

/// Reads a file only when it is a regular file of at most maxBytes. It is opened
/// without blocking, so a FIFO, a device or a socket in its place is refused at
/// once instead of hanging the caller or feeding it without end. A missing file
/// (or a folder on the way that is missing) is Missing, anything else that keeps
/// it from being read is Failed.
FileRead readRegularFile(const QString &path, qint64 maxBytes);

/// The same for a descriptor open for reading at its start; it stays open.
FileRead readRegularFile(int fd, qint64 maxBytes);

/// Opens path for reading as readRegularFile does.
Opened openForReading(const QString &path);

/// Why a file with this status is not one to read (a folder, not a regular file,
/// larger than maxBytes); empty when it is.
QString notReadableReason(const struct stat &st, qint64 maxBytes);

/// "The file is larger than N MiB."
QString tooLargeReason(qint64 maxBytes);
