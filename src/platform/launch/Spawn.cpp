#include "platform/launch/Spawn.h"

#include "platform/launch/ProcessContext.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Closes every descriptor from 3 on but the one or two kept (passed may be -1).
void closeAllBut(int report, int passed)
{
    const int low = passed < 0 ? report : std::min(report, passed);
    const int high = std::max(report, passed);
    if (low > 3)
        (void)close_range(3, unsigned(low) - 1, 0);
    if (high > low + 1)
        (void)close_range(unsigned(low) + 1, unsigned(high) - 1, 0);
    (void)close_range(unsigned(high) + 1, ~0U, 0);
}

// The child of the fork, a copy of a threaded process: only system calls until exec.
// A failure goes back to the parent as its errno value through report.
[[noreturn]] void runChild(const char *program, char **argv, AskerLaunch &launch, const char *directory,
                           int report, int passed)
{
    int error = 0;
    if (!takeAskerStreams(launch.setup))
        error = errno;
    detachChild();
    applyAskerAttributes(launch.setup);
    enterAskerFolder(launch.setup);
    if (!error && directory && chdir(directory) != 0)
        error = errno;
    if (!error && passed >= 0 && fcntl(passed, F_SETFD, 0) != 0)
        error = errno;
    if (!error) {
        // Nothing of Zanfor's but the standard streams (and what is passed); the
        // report closes on exec.
        closeAllBut(report, passed);
        (void)execve(program, argv, launch.environment()); // returns only when it failed
        error = errno;
    }
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

} // namespace

Outcome spawnDetached(const ProcessContext &asker, const QByteArray &program,
                      const QList<QByteArray> &arguments, const QByteArray &directory)
{
    AskerLaunch launch = prepareAskerLaunch(asker);
    return spawnPassing(program, arguments, directory, launch, -1).outcome;
}

Spawned spawnPassing(const QByteArray &program, const QList<QByteArray> &arguments,
                     const QByteArray &directory, AskerLaunch &launch, int passed)
{
    QList<QByteArray> texts{program};
    texts += arguments;
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return {Outcome::systemFailure(errno)};
    // Above the standard streams, which the child may replace.
    if (report[1] < 3) {
        const int moved = fcntl(report[1], F_DUPFD_CLOEXEC, 3);
        (void)close(report[1]); // the pipe's ends are only closed, never written, here
        report[1] = moved;
    }
    if (report[1] < 0) {
        (void)close(report[0]);
        return {Outcome::systemFailure(EMFILE)};
    }
    const pid_t child = fork();
    if (child == 0) {
        (void)close(report[0]);
        runChild(program.constData(), argv.data(), launch,
                 directory.isEmpty() ? nullptr : directory.constData(), report[1], passed);
    }
    const int forkError = errno;
    (void)close(report[1]);
    if (child < 0) {
        (void)close(report[0]);
        return {Outcome::systemFailure(forkError)};
    }
    int error = 0;
    ssize_t n;
    do
        n = read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    (void)close(report[0]); // read to its end
    if (n != sizeof error)
        return {Outcome::success(), child}; // the report closed on exec: started
    (void)waitpid(child, nullptr, 0);       // gone already; not left as a zombie
    return {Outcome::systemFailure(error)};
}

namespace {

bool isExecutableFile(const QByteArray &path)
{
    struct stat st {};
    return stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(path.constData(), X_OK) == 0;
}

} // namespace

QByteArray findOnPath(const ProcessContext &asker, const QByteArray &name)
{
    QByteArray path = askerVariable(asker, "PATH");
    if (path.isNull())
        path = "/usr/local/bin:/usr/bin:/bin";
    for (const QByteArray &entry : path.split(':')) {
        const QByteArray candidate =
            inAskerFolder(asker, (entry.isEmpty() ? QByteArray(".") : entry) + '/' + name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}
