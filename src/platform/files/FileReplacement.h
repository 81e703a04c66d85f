#pragma once

#include "platform/base/FileReplacementStage.h"

#include "platform/base/Outcome.h"
#include "platform/files/RegularFile.h"

#include <QByteArray>
#include <QString>

/// Replaces a file so that readers only ever see the old or the new contents: the
/// folder is locked against other savers, the new bytes go to a temporary file in
/// the same folder, are flushed, and are renamed over the old file. A symbolic link
/// is followed and its target replaced. The new file keeps the old one's
/// permissions, owner and group.
class FileReplacement final {
public:
    using Stage = FileReplacementStage;

    /// The most a settings file may hold.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
    /// How long begin() waits for another saver's lock.
    static constexpr int kLockWaitMs = 5000;

    FileReplacement() = default;
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;
    ~FileReplacement();

    /// Creates the folder if needed (mode 0700), takes the lock and looks at the
    /// file: it must be missing, or a writable regular file of at most kMaxBytes.
    Outcome begin(const QString &path);
    /// The file as begin() found it; the default identity when it is missing.
    const FileIdentity &currentIdentity() const { return mIdentity; }
    /// The file's bytes as begin() found it; empty when it is missing. After a
    /// commit that failed, still the old file's, which is what the disk holds.
    Outcome readCurrent(QByteArray &bytes);
    /// Writes the new contents and releases the lock; afterwards currentIdentity()
    /// is the new file's.
    Outcome commit(const QByteArray &bytes);
    /// Releases the lock and the file without writing.
    void abandon();

private:
    void releaseLock();
    Outcome fail(int error) const;
    Outcome fail(const QString &reason) const;

    QString mPath;   // as given, for messages
    QString mTarget; // the file actually replaced
    int mFolderFd = -1;
    int mFileFd = -1;
    FileIdentity mIdentity;
    unsigned mMode = 0;
    unsigned mOwner = 0;
    unsigned mGroup = 0;
};
