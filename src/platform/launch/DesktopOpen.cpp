#include "platform/launch/DesktopOpen.h"

#include "platform/launch/DesktopOpenProtocol.h"
#include "platform/launch/ProcessContext.h"
#include "platform/launch/ShellCodes.h"
#include "platform/launch/Spawn.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
// NOTE: glibc 2.36's header declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString &lastFailure()
{
    static QString failure;
    return failure;
}

QString failureAt(const QByteArray &program, const QString &reason)
{
    return QFile::decodeName(program) + QStringLiteral(": ") + reason;
}

// Waits, until the deadline, for the helper to end, and stops it there. How it ended,
// where the system still knows (a resident's children are reaped by the system: there
// it does not). The descriptor of the process, not its number, is signalled: the
// number of one reaped already may be another's.
QString waitForEnd(pid_t helper, const QElapsedTimer &clock, int timeLimitMs)
{
    const int process = pidfd_open(helper, 0);
    if (process >= 0) {
        pollfd ending{process, POLLIN, 0};
        int ready;
        do
            ready = poll(&ending, 1, int(std::max<qint64>(0, timeLimitMs - clock.elapsed())));
        while (ready < 0 && errno == EINTR);
        if (ready == 0)
            (void)pidfd_send_signal(process, SIGKILL, nullptr, 0); // fails only when it has just gone
        (void)close(process);
    } else if (clock.elapsed() >= timeLimitMs) {
        // Without process descriptors (a kernel before 5.3): it still holds the report
        // open, so it is alive and the number is still its own.
        (void)kill(helper, SIGKILL);
    }
    int status = 0;
    pid_t waited;
    do
        waited = waitpid(helper, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != helper)
        return {};
    if (WIFSIGNALED(status))
        return QStringLiteral(" (ended by signal %1)").arg(WTERMSIG(status));
    return QStringLiteral(" (exit status %1)").arg(WEXITSTATUS(status));
}

// Reads the report until the deadline; false when the time ran out. The report is
// short and written whole: anything but all of it is a helper that ended without it.
bool readReport(int fd, const QElapsedTimer &clock, int timeLimitMs, DesktopOpenReport &report, ssize_t &got)
{
    got = 0;
    for (;;) {
        const qint64 left = timeLimitMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready < 0; // a failed poll cannot wait: read what there is as the end
        const ssize_t n = read(fd, reinterpret_cast<char *>(&report) + got, sizeof report - std::size_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        got += n;
        if (got == sizeof report)
            return true;
    }
}

} // namespace

DesktopOpenHelper findDesktopOpenHelper(const QStringList &folders)
{
    DesktopOpenHelper helper;
    for (const QString &folder : folders) {
        helper.program = QFile::encodeName(folder + u'/' + QLatin1String(DesktopOpenProtocol::helperName));
        if (access(helper.program.constData(), F_OK) == 0) {
            helper.failure.clear();
            return helper;
        }
        helper.failure = failureAt(helper.program, systemReason(ENOENT));
    }
    return helper;
}

DesktopOpenResult openThroughHelper(const QByteArray &helper, const QString &path, const QString &directory,
                                    AskerLaunch &launch, int timeLimitMs)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {shellCodeForErrno(errno), {}};
    // Above the standard streams, which the helper's start replaces with the asker's.
    const int writeEnd = fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, 3);
    (void)close(pipeEnds[1]); // only closed, never written, here
    if (writeEnd < 0) {
        (void)close(pipeEnds[0]);
        return {ShellCode::outOfMemory, {}};
    }
    const QList<QByteArray> arguments{QByteArray::number(writeEnd), QFile::encodeName(directory),
                                      QFile::encodeName(path)};
    QElapsedTimer clock;
    clock.start();
    const Spawned started = spawnPassing(helper, arguments, {}, launch, writeEnd);
    (void)close(writeEnd); // the helper's now: its end closes when it ends
    if (!started.outcome) {
        (void)close(pipeEnds[0]);
        const int error = started.outcome.error;
        // Short of resources is said as such; anything else is a helper that cannot run.
        if (error == ENOMEM || error == EAGAIN || error == EMFILE || error == ENFILE)
            return {shellCodeForErrno(error), {}};
        return {ShellCode::componentMissing, failureAt(helper, started.outcome.reason)};
    }
    DesktopOpenReport report{};
    ssize_t got = 0;
    const bool answered = readReport(pipeEnds[0], clock, timeLimitMs, report, got);
    (void)close(pipeEnds[0]);
    // It ends right after its report; one that does not is stopped at the deadline too.
    const QString ended = waitForEnd(started.pid, clock, answered ? timeLimitMs : 0);
    if (!answered)
        return {
            ShellCode::stoppedTooSlow,
            failureAt(helper, QStringLiteral("did not finish opening %1 within %2 seconds and was stopped.")
                                  .arg(path)
                                  .arg(timeLimitMs / 1000.0))};
    if (got != sizeof report)
        return {ShellCode::componentMissing,
                failureAt(helper,
                          QStringLiteral("ended without saying whether it opened %1%2.").arg(path, ended))};
    return {report.code, {}};
}

QString desktopOpenFailure() { return lastFailure(); }

void forgetDesktopOpenFailure() { lastFailure().clear(); }

quint16 openWithDesktop(const ProcessContext &asker, const QString &path, const QString &directory)
{
    // Next to the program in a build; in the installed helpers' folder otherwise.
    const QString here = QCoreApplication::applicationDirPath();
    const DesktopOpenHelper helper =
        findDesktopOpenHelper({here, QDir::cleanPath(here + QStringLiteral("/" ZANFOR_HELPER_DIR_FROM_BIN))});
    DesktopOpenResult result;
    if (!helper.failure.isEmpty()) {
        result = {ShellCode::componentMissing, helper.failure};
    } else {
        AskerLaunch launch = prepareAskerLaunch(asker);
        result = openThroughHelper(helper.program, path, directory, launch);
    }
    if (!result.failure.isEmpty())
        std::fprintf(stderr, "zanfor: %s\n", qPrintable(result.failure));
    lastFailure() = result.failure;
    return result.code;
}
