#include "platform/Spawn.h"

#include <csignal>
#include <cstring>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

int spawnDetached(const QByteArray &program, const QList<QByteArray> &arguments, const QByteArray &directory)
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

    QList<QByteArray> texts{program};
    texts += arguments;
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // glibc reports a failed exec as posix_spawn's own result.
    const int error = posix_spawn(&child, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

namespace {

bool isExecutableFile(const QByteArray &path)
{
    struct stat st {};
    return stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(path.constData(), X_OK) == 0;
}

} // namespace

QByteArray findOnPath(const QByteArray &name)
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
