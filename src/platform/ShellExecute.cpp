#include "platform/ShellExecute.h"

#include "platform/DesktopOpen.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

extern char **environ;

namespace {

constexpr quint16 kStarted = 42;

ShellExecuteFunction &replacement()
{
    static ShellExecuteFunction function;
    return function;
}

bool isExecutableFile(const QByteArray &path)
{
    struct stat st {};
    return stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(path.constData(), X_OK) == 0;
}

// What a POSIX shell would run for a name without a slash: the first executable
// file of that name along PATH; an empty entry means the current directory.
QByteArray searchPath(const QByteArray &name)
{
    QByteArray path = qgetenv("PATH");
    if (path.isNull())
        path = "/usr/local/bin:/usr/bin:/bin";
    for (const QByteArray &entry : path.split(':')) {
        const QByteArray candidate = (entry.isEmpty() ? QByteArray(".") : entry) + '/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

quint16 spawnProgram(const QByteArray &program, const QByteArray &parameters, const QByteArray &directory)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // NOTE: sigfillset leaves out glibc's two internal signals, which its posix_spawn
    // then sets to ignored in the child, and an ignored signal stays ignored across
    // exec. Setting every bit by hand asks for their default handling as well.
    sigset_t all;
    std::memset(&all, 0xff, sizeof all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());

    QByteArray argument0 = program;
    QByteArray argument1 = parameters;
    char *argv[] = {argument0.data(), parameters.isEmpty() ? nullptr : argument1.data(), nullptr};
    pid_t child = 0;
    // glibc reports a failed exec as posix_spawn's own result.
    const int error = posix_spawn(&child, program.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error ? shellCodeForErrno(error) : kStarted;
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
        path = searchPath(path);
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
    if (!path.endsWith(".desktop") && S_ISREG(st.st_mode) && access(path.constData(), X_OK) == 0)
        return spawnProgram(path, QFile::encodeName(parameters), dir);
    return openWithDesktop(QFile::decodeName(path), directory);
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
