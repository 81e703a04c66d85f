#pragma once

#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

#include <functional>

/// Replaces a file so that readers only ever see the old or the new contents: the
/// folder is locked against other savers, the file is read as it is now, the new
/// bytes go to a temporary file in the same folder, are flushed, and are renamed
/// over the old file. A symbolic link is followed and its target replaced.
class FileReplacement final {
public:
    enum class Stage { TemporaryWritten, Renamed };

    FileReplacement() = default;
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;
    ~FileReplacement();

    /// Creates the folder if needed (mode 0700), takes the lock and reads the file;
    /// a missing file reads as empty.
    Outcome begin(const QString &path);
    const QByteArray &currentBytes() const { return mCurrent; }
    /// Writes the new contents and releases the lock.
    Outcome commit(const QByteArray &bytes);
    /// Releases the lock without writing.
    void abandon();

    /// Test seam: called after each stage; a nonzero errno makes the save fail there.
    static inline std::function<int(Stage)> faultHook;

private:
    Outcome fail(int error) const;

    QString mPath;   // as given, for messages
    QString mTarget; // the file actually replaced
    int mFolderFd = -1;
    bool mExists = false;
    unsigned mMode = 0;
    QByteArray mCurrent;
};
