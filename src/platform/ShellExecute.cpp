#include "platform/ShellExecute.h"

#include "platform/DesktopOpen.h"
#include "platform/Spawn.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

constexpr quint16 kStarted = 42;

ShellExecuteFunction &replacement()
{
    static ShellExecuteFunction function;
    return function;
}

quint16 startFile(const QString &file, const QString &parameters, const QString &directory)
{
    if (file.isEmpty())
        return 2;
    const QByteArray dir = QFile::encodeName(directory);
    if (!directory.isEmpty()) {
        struct stat st {};
        if (stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return 3;
    }

    QByteArray path = QFile::encodeName(file);
    if (!path.contains('/')) {
        path = findOnPath(path);
        if (path.isEmpty())
            return 2;
    } else if (!path.startsWith('/') && !directory.isEmpty()) {
        path = dir + '/' + path;
    }

    // posix_spawn says ENOENT both for a missing program and a missing directory,
    // so the program is looked at before the start.
    struct stat st {};
    if (stat(path.constData(), &st) != 0)
        return shellCodeForErrno(errno);
    if (path.endsWith(".desktop") || !S_ISREG(st.st_mode) || access(path.constData(), X_OK) != 0)
        return openWithDesktop(QFile::decodeName(path), directory);
    // The parameters are one argument, as the old call passed them as one string.
    QList<QByteArray> arguments;
    if (!parameters.isEmpty())
        arguments << QFile::encodeName(parameters);
    const int error = spawnDetached(path, arguments, dir);
    return error ? shellCodeForErrno(error) : kStarted;
}

} // namespace

quint16 shellCodeForErrno(int error)
{
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return 3;
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return 5;
    case ENOEXEC:
    case EISDIR:
    case ELIBBAD:
        return 11;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
    case EMFILE:
    case ENFILE:
        return 8;
    default:
        return 0;
    }
}

quint16 ShellExecute(quintptr ownerWindow, const QString &operation, const QString &file,
                     const QString &parameters, const QString &directory, int showCommand)
{
    if (replacement())
        return replacement()(ownerWindow, operation, file, parameters, directory, showCommand);
    // Only "Open" is ever asked for; a started program's windows are the desktop's
    // to place, so the owner and the show command have nothing to steer here.
    return startFile(file, parameters, directory);
}

void setShellExecuteFunction(ShellExecuteFunction function) { replacement() = std::move(function); }
