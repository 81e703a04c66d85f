/*
 * Runs a function in a forked child and brings its bytes back through a pipe. startInChild forks
 * and hands over the pid and the read end, childHasEnded peeks at the pipe, and finishChild reads
 * to the end, closes the pipe and reaps the child, so it must be called once for each child
 * started.
 */
#include "support/ChildProcess.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>

#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

ChildRun startInChild(const std::function<QByteArray()> &work, std::optional<unsigned> asUser)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (child == 0) {
        close(fds[0]);
        // The user id goes last, since a process that has given up root may no longer change its
        // groups.
        if (asUser && (setgroups(0, nullptr) != 0 || setgid(*asUser) != 0 || setuid(*asUser) != 0))
            _exit(3);
        const QByteArray out = work();
        const char *p = out.constData();
        qsizetype left = out.size();
        while (left > 0) {
            // write may take only part of the data, hence the loop.
            const ssize_t n = write(fds[1], p, size_t(left));
            if (n <= 0)
                _exit(4);
            p += n;
            left -= n;
        }
        // _exit skips the exit handlers and static destructors inherited from the test process.
        _exit(0);
    }
    // While the parent held a write end open, the pipe would never report its end.
    close(fds[1]);
    return {child, fds[0]};
}

bool childHasEnded(const ChildRun &child)
{
    // Its end of the pipe closes with it; what it wrote is still there to be read.
    pollfd ended{child.output, 0, 0};
    return child.pid < 0 || (poll(&ended, 1, 0) == 1 && (ended.revents & POLLHUP));
}

std::optional<QByteArray> finishChild(ChildRun child, int timeoutMs)
{
    if (child.pid < 0)
        return std::nullopt;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    while (clock.elapsed() < timeoutMs) {
        pollfd wait{child.output, POLLIN, 0};
        // At least 1 ms, because a negative timeout would make poll wait without limit.
        if (poll(&wait, 1, int(qMax<qint64>(1, timeoutMs - clock.elapsed()))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(child.output, buffer, sizeof buffer);
        if (n <= 0) {
            finished = n == 0;
            break;
        }
        out.append(buffer, n);
    }
    close(child.output);
    // Killing comes before waitpid, which would otherwise block on a child that is still running.
    if (!finished)
        kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> runInChild(const std::function<QByteArray()> &work, int timeoutMs,
                                     std::optional<unsigned> asUser)
{
    return finishChild(startInChild(work, asUser), timeoutMs);
}

// Entries are changed with lchown, so a symbolic link is handed over itself and not its target.
void giveTreeTo(const QString &folder, unsigned user)
{
    (void)!chown(QFile::encodeName(folder).constData(), user, user);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        (void)!lchown(QFile::encodeName(it.next()).constData(), user, user);
}
