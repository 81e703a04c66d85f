#include "platform/files/FileReplacement.h"

#include "platform/base/PlatformDoubles.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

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
    const QString parent = QFileInfo(folder).path();
    if (parent != folder)
        if (const int error = makeFolders(parent))
            return error;
    if (mkdir(local(folder).constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

QString resolveLinks(const QString &path)
{
    QString target = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    return target;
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
        p += n;
        left -= n;
    }
    return 0;
}

mode_t currentUmask()
{
    const mode_t mask = umask(0);
    (void)umask(mask); // gives the mask just set; cannot fail
    return mask;
}

// A save that was killed half-way leaves its temporary file; the lock says no
// other save is running, so any such file is stale.
void removeStaleTemporaries(int folderFd, const QString &fileName)
{
    const int fd = dup(folderFd);
    if (fd < 0)
        return;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        (void)close(fd); // nothing was read from it
        return;
    }
    const QByteArray prefix = local(temporaryPrefix(fileName));
    while (const dirent *entry = readdir(dir))
        if (std::strncmp(entry->d_name, prefix.constData(), prefix.size()) == 0)
            (void)unlinkat(folderFd, entry->d_name, 0); // one left behind is tried again next time
    (void)closedir(dir);
}

int hookError(FileReplacement::Stage stage)
{
    const auto &fault = platformDoubles().fileFault;
    return fault ? fault(stage) : 0;
}

// A save must never end Zanfor: over a file-size limit the write is to fail with
// EFBIG, not to raise SIGXFSZ. Programs Zanfor starts get default handling back.
void ignoreFileSizeSignal()
{
    static const bool done = [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            (void)signal(SIGXFSZ, SIG_IGN); // fails only for a bad signal number
        return true;
    }();
    (void)done;
}

// Another saver holds the lock for as long as one save takes; a lock held longer
// than a few seconds belongs to something stuck, and the window must not freeze.
bool lockWithin(int fd, int waitMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (Clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

FileReplacement::~FileReplacement() { abandon(); }

Outcome FileReplacement::fail(int error) const { return fail(systemReason(error)); }

Outcome FileReplacement::fail(const QString &reason) const
{
    return Outcome::failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(mPath), reason));
}

Outcome FileReplacement::begin(const QString &path)
{
    abandon();
    mPath = path;
    mTarget = resolveLinks(path);
    mIdentity = {};
    const QString folder = QFileInfo(mTarget).path();
    if (const int error = makeFolders(folder))
        return fail(error);

    mFolderFd = open(local(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd < 0)
        return fail(errno);
    if (!lockWithin(mFolderFd, kLockWaitMs)) {
        const int error = errno;
        abandon();
        return error == EWOULDBLOCK
                   ? fail(QStringLiteral("Another program is saving the settings; try again."))
                   : fail(error);
    }
    removeStaleTemporaries(mFolderFd, QFileInfo(mTarget).fileName());

    Opened opened = openForReading(mTarget);
    const bool isOpen = bool(opened);
    mFileFd = opened.fd.release();
    if (!isOpen) {
        if (opened.outcome.error == ENOENT)
            return Outcome::success();
        abandon();
        return fail(opened.outcome.error);
    }
    struct stat st {};
    QString reason = fstat(mFileFd, &st) != 0 ? systemReason(errno) : notReadableReason(st, kMaxBytes);
    // Replacing by rename would get round a read-only file; the user made it so on purpose.
    // The mode bit is checked too, because access() lets root write anything.
    if (reason.isEmpty() && access(local(mTarget).constData(), W_OK) != 0)
        reason = systemReason(errno);
    else if (reason.isEmpty() && !(st.st_mode & S_IWUSR))
        reason = systemReason(EACCES);
    if (!reason.isEmpty()) {
        abandon();
        return fail(reason);
    }
    mIdentity = fileIdentity(st);
    mMode = st.st_mode & 07777;
    mOwner = st.st_uid;
    mGroup = st.st_gid;
    return Outcome::success();
}

Outcome FileReplacement::readCurrent(QByteArray &bytes)
{
    bytes.clear();
    if (mFileFd < 0)
        return Outcome::success(); // missing
    if (lseek(mFileFd, 0, SEEK_SET) < 0)
        return fail(errno);
    FileRead read = readRegularFile(mFileFd, kMaxBytes);
    if (read.status != FileRead::Status::Read)
        return fail(read.reason);
    // What was read is what the identity must describe.
    mIdentity = read.identity;
    bytes = std::move(read.bytes);
    return Outcome::success();
}

Outcome FileReplacement::commit(const QByteArray &bytes)
{
    if (mFolderFd < 0)
        return fail(EBADF);
    ignoreFileSizeSignal();
    const bool exists = mFileFd >= 0;
    const QFileInfo target(mTarget);
    QByteArray temporary =
        local(target.path() + u'/' + temporaryPrefix(target.fileName()) + QStringLiteral("XXXXXX"));
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        releaseLock();
        return fail(error);
    }
    // Root saving a user's file must leave it the user's, or the user's next save fails.
    // Anyone else cannot give a file away: theirs it becomes, as any replacement makes it.
    if (exists && (mOwner != geteuid() || mGroup != getegid()))
        (void)!fchown(fd, mOwner, mGroup);
    int error = 0;
    if (fchmod(fd, exists ? mMode : (0666 & ~currentUmask())) != 0)
        error = errno;
    if (!error)
        error = writeAll(fd, bytes);
    if (!error && fsync(fd) != 0)
        error = errno;
    struct stat st {};
    if (!error && fstat(fd, &st) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error)
        error = hookError(Stage::TemporaryWritten);
    if (!error && rename(temporary.constData(), local(mTarget).constData()) != 0)
        error = errno;
    if (error) {
        (void)unlink(temporary.constData()); // a stale one is removed by the next save
        releaseLock();
        return fail(error);
    }
    // Makes the rename itself durable. The new file is in place and read back as it is
    // either way, and some file systems refuse to flush a folder: not a failed save.
    (void)fsync(mFolderFd);
    error = hookError(Stage::Renamed);
    releaseLock();
    if (error)
        return fail(error);
    mIdentity = fileIdentity(st);
    return Outcome::success();
}

void FileReplacement::releaseLock()
{
    if (mFolderFd >= 0) {
        (void)close(mFolderFd); // the lock goes with it; nothing was written through it
        mFolderFd = -1;
    }
}

void FileReplacement::abandon()
{
    releaseLock();
    if (mFileFd >= 0) {
        (void)close(mFileFd); // opened for reading only
        mFileFd = -1;
    }
}
