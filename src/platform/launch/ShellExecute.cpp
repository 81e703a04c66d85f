#include "platform/launch/ShellExecute.h"

#include "platform/base/PlatformDoubles.h"

#include "platform/launch/DesktopOpen.h"
#include "platform/launch/ProcessContext.h"
#include "platform/launch/ShellCodes.h"
#include "platform/launch/Spawn.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

// What the system would run: a binary or a script. A document that only carries x
// bits (a FAT or NTFS mount shows every file so) is opened as a document.
bool isProgramFile(const QByteArray &path)
{
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true; // not even readable: refused as the program would be
    char head[4] = {};
    const ssize_t n = read(fd, head, sizeof head);
    (void)close(fd); // only read
    return (n >= 2 && head[0] == '#' && head[1] == '!') || (n == 4 && std::memcmp(head,
                                                                                  "\x7f"
                                                                                  "ELF",
                                                                                  4) == 0);
}

quint16 startFile(const ProcessContext &asker, const QString &file, const QString &parameters,
                  const QString &directory)
{
    if (file.isEmpty())
        return ShellCode::fileNotFound;
    const QByteArray dir = inAskerFolder(asker, QFile::encodeName(directory));
    if (!directory.isEmpty()) {
        struct stat st {};
        if (stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ShellCode::invalidPath;
    }

    QByteArray path = QFile::encodeName(file);
    if (!path.contains('/')) {
        path = findOnPath(asker, path);
        if (path.isEmpty())
            return ShellCode::fileNotFound;
    } else if (!path.startsWith('/')) {
        path = directory.isEmpty() ? inAskerFolder(asker, path) : dir + '/' + path;
    }

    // The start's child says ENOENT alike for a missing folder (its chdir) and a
    // missing program (its execve): the folder is looked at above and the program
    // here, so that each has its own code.
    struct stat st {};
    if (stat(path.constData(), &st) != 0)
        return shellCodeForErrno(errno);
    if (path.endsWith(".desktop") || !S_ISREG(st.st_mode))
        return openWithDesktop(asker, QFile::decodeName(path), QFile::decodeName(dir));
    if (access(path.constData(), X_OK) != 0) {
        // A program marked executable and still refused (a noexec mount, an x bit not
        // ours): the user meant to run it, so the refusal is said; opening it as a
        // document would show a script in an editor instead.
        const int refused = errno;
        if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) && isProgramFile(path))
            return shellCodeForErrno(refused);
        return openWithDesktop(asker, QFile::decodeName(path), QFile::decodeName(dir));
    }
    // The parameters are one argument, as the old call passed them as one string.
    QList<QByteArray> arguments;
    if (!parameters.isEmpty())
        arguments << QFile::encodeName(parameters);
    const Outcome started = spawnDetached(asker, path, arguments, dir);
    return started ? ShellCode::started : shellCodeForErrno(started.error);
}

} // namespace

quint16 ShellExecute(quintptr ownerWindow, const QString &operation, const QString &file,
                     const QString &parameters, const QString &directory, int showCommand,
                     const ProcessContext &asker)
{
    if (platformDoubles().shellExecute)
        return platformDoubles().shellExecute(ownerWindow, operation, file, parameters, directory,
                                              showCommand);
    forgetDesktopOpenFailure(); // what an earlier open said is not this start's reason
    // Only "Open" is ever asked for; a started program's windows are the desktop's
    // to place, so the owner and the show command have nothing to steer here.
    return startFile(asker, file, parameters, directory);
}
