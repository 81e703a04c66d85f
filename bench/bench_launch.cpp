// From the launch command to the started program running, against a bare posix_spawn
// of the same program; both wait for the program's report file. Alternating pairs,
// medians of each.
#include "platform/launch/ProcessContext.h"
#include "platform/launch/ShellExecute.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// Spins without sleeping, so no sleep interval is added to the measured time. It tests only that
// the file exists, so a report left from an earlier start would end the wait at once.
void waitFor(const QString &path)
{
    while (!QFile::exists(path))
        ;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString report = dir.path() + "/report";
    // Set before the loop because the bare child is handed this process's environ.
    qputenv("ZANFOR_PROBE_OUT", report.toLocal8Bit());
    const QByteArray probe = ZANFOR_PROBE;

    std::vector<double> bare, launch;
    for (int i = 0; i < 60; ++i) {
        QFile::remove(report);
        QElapsedTimer clock;
        clock.start();
        pid_t pid = 0;
        char *args[] = {const_cast<char *>(probe.constData()), nullptr};
        posix_spawn(&pid, probe.constData(), nullptr, nullptr, args, environ);
        waitFor(report);
        bare.push_back(clock.nsecsElapsed() / 1e6);
        // Reaped after the time is taken, so the probe's exit is not counted and it is gone before
        // the other launch starts.
        waitpid(pid, nullptr, 0);

        QFile::remove(report);
        clock.restart();
        if (ShellExecute(0, "Open", QString::fromLocal8Bit(probe), QString(), dir.path(), 1,
                         ProcessContext{}) < 32)
            return 1;
        waitFor(report);
        launch.push_back(clock.nsecsElapsed() / 1e6);
        // No pid is kept from ShellExecute, so this waits for any child until none is left.
        while (waitpid(-1, nullptr, 0) > 0)
            ;
    }
    // With 60 rounds, median takes sorted index 30, the upper of the two middle values.
    const double b = median(bare), l = median(launch);
    std::printf("bare posix_spawn until running: %.3f ms\nShellExecute until running:     %.3f ms  (%.2fx)\n",
                b, l, l / b);
    return 0;
}
