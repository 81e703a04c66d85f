/*
 * Replaces a file in two steps, begin and then commit, with an exclusive flock on the target's
 * folder held from one to the other. begin resolves links, takes the lock, clears leftovers and
 * reads the present contents and mode. commit writes a sibling temporary file and renames it over
 * the target. The folder descriptor doubles as the state: it is -1 when no save is open, and
 * abandon, which the destructor also calls, closes it and so ends the lock.
 */
#include "platform/FileReplacement.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

namespace {

QByteArray local(const QString &path) { return QFile::encodeName(path); }

QString temporaryPrefix(const QString &fileName) { return u'.' + fileName + QStringLiteral(".tmp-"); }

// mkdir -p with private folders, as the XDG rules ask for configuration folders.
int makeFolders(const QString &folder)
{
    struct stat st {};
    if (stat(local(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // The root is its own parent, which ends the recursion. Parents are made first, since mkdir
    // creates one level only.
    const QString parent = QFileInfo(folder).path();
    if (parent != folder)
        if (const int error = makeFolders(parent))
            return error;
    // EEXIST is no error, as another process may have made the folder since the stat above.
    if (mkdir(local(folder).constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

QString resolveLinks(const QString &path)
{
    QString target = path;
    // The limit ends a circle of links; the open in begin then reports it as ELOOP. A link to a
    // missing file yields that file's path, so the save creates it there.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    return target;
}

int readAll(int fd, QByteArray &out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        out.append(buffer, n);
    }
}

int writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A write may take only part of the bytes, so the rest goes out in the next round.
        p += n;
        left -= n;
    }
    return 0;
}

mode_t currentUmask()
{
    // The mask can be read only by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// A save that was killed half-way leaves its temporary file; the lock says no
// other save is running, so any such file is stale.
void removeStaleTemporaries(int folderFd, const QString &fileName)
{
    // closedir closes the descriptor it was given, so it gets a duplicate. The lock stays, because
    // folderFd still refers to the same open folder.
    const int fd = dup(folderFd);
    if (fd < 0)
        return;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    const QByteArray prefix = local(temporaryPrefix(fileName));
    while (const dirent *entry = readdir(dir))
        if (std::strncmp(entry->d_name, prefix.constData(), prefix.size()) == 0)
            unlinkat(folderFd, entry->d_name, 0);
    closedir(dir);
}

int hookError(FileReplacement::Stage stage)
{
    return FileReplacement::faultHook ? FileReplacement::faultHook(stage) : 0;
}

} // namespace

FileReplacement::~FileReplacement() { abandon(); }

Outcome FileReplacement::fail(int error) const
{
    return Outcome::failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(mPath),
                                                         QString::fromLocal8Bit(std::strerror(error))));
}

Outcome FileReplacement::begin(const QString &path)
{
    abandon();
    mPath = path;
    mTarget = resolveLinks(path);
    const QString folder = QFileInfo(mTarget).path();
    if (const int error = makeFolders(folder))
        return fail(error);

    mFolderFd = open(local(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd < 0)
        return fail(errno);
    while (flock(mFolderFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // Saved first, because the close inside abandon may change errno.
            const int error = errno;
            abandon();
            return fail(error);
        }
    }
    removeStaleTemporaries(mFolderFd, QFileInfo(mTarget).fileName());

    // readAll appends, so bytes from an earlier begin must go first; a missing file then reads as
    // empty.
    mCurrent.clear();
    const int fd = open(local(mTarget).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            // A missing file counts as success and the lock stays held, so that commit can create
            // it.
            mExists = false;
            return Outcome::success();
        }
        abandon();
        return fail(error);
    }
    struct stat st {};
    fstat(fd, &st);
    mExists = true;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type, ready for
    // fchmod in commit.
    mMode = st.st_mode & 07777;
    // Replacing by rename would get round a read-only file; the user made it so on purpose.
    // The mode bit is checked too, because access() lets root write anything.
    int error = access(local(mTarget).constData(), W_OK) != 0 ? errno : (mMode & S_IWUSR) ? 0 : EACCES;
    if (!error)
        error = readAll(fd, mCurrent);
    close(fd);
    if (error) {
        abandon();
        return fail(error);
    }
    return Outcome::success();
}

Outcome FileReplacement::commit(const QByteArray &bytes)
{
    // Without a successful begin there is no lock, and a finished commit has given it up, so each
    // commit needs its own begin.
    if (mFolderFd < 0)
        return fail(EBADF);
    const QFileInfo target(mTarget);
    QByteArray temporary =
        local(target.path() + u'/' + temporaryPrefix(target.fileName()) + QStringLiteral("XXXXXX"));
    // mkostemp fills in the X's in place, so temporary holds the real name afterwards. The same
    // folder means the same file system, which rename needs.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        abandon();
        return fail(error);
    }
    // mkostemp creates the file with mode 0600. An existing file's mode is carried over; a new
    // file gets the usual default, so a umask of 022 gives 0644.
    int error = fchmod(fd, mExists ? mMode : (0666 & ~currentUmask())) != 0 ? errno : 0;
    if (!error)
        error = writeAll(fd, bytes);
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error)
        error = hookError(Stage::TemporaryWritten);
    if (!error && rename(temporary.constData(), local(mTarget).constData()) != 0)
        error = errno;
    if (error) {
        // The rename has not happened on this path, so the old file is untouched.
        unlink(temporary.constData());
        abandon();
        return fail(error);
    }
    fsync(mFolderFd); // makes the rename itself durable
    error = hookError(Stage::Renamed);
    abandon();
    mCurrent = bytes;
    return error ? fail(error) : Outcome::success();
}

void FileReplacement::abandon()
{
    if (mFolderFd >= 0) {
        close(mFolderFd); // releases the lock
        mFolderFd = -1;
    }
}
