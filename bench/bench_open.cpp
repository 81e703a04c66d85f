// From the launch command to the started program running, for what opens through
// the desktop: a desktop entry and a text document whose default application is the
// probe. The first open of a process and the median of the opens after it (a
// resident's), each until the probe's report file is there.
#include "platform/launch/ProcessContext.h"
#include "platform/launch/ShellExecute.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/wait.h>

namespace {

void waitFor(const QString &path)
{
    while (!QFile::exists(path))
        ;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("entry");
    const int rounds = argc > 2 ? atoi(argv[2]) : 30;
    QTemporaryDir dir;
    const QString report = dir.path() + "/report";
    qputenv("ZANFOR_PROBE_OUT", report.toLocal8Bit());
    const QByteArray probe = ZANFOR_PROBE;
    QDir().mkpath(dir.path() + "/data/applications");
    QDir().mkpath(dir.path() + "/config");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
    write(dir.path() + "/data/applications/zanfor-probe.desktop",
          "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + probe + " %f\nMimeType=text/plain;\n");
    write(dir.path() + "/config/mimeapps.list", "[Default Applications]\ntext/plain=zanfor-probe.desktop\n");
    write(dir.path() + "/notes.txt", "hello\n");
    const QString file = what == QLatin1String("document")
                             ? dir.path() + "/notes.txt"
                             : dir.path() + "/data/applications/zanfor-probe.desktop";

    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QFile::remove(report);
        QElapsedTimer clock;
        clock.start();
        if (ShellExecute(0, "Open", file, QString(), dir.path(), 1, ProcessContext{}) < 32)
            return 1;
        waitFor(report);
        times.push_back(clock.nsecsElapsed() / 1e6);
        while (waitpid(-1, nullptr, WNOHANG) > 0)
            ;
    }
    const double first = times.front();
    times.erase(times.begin());
    std::printf("%s: first open %.3f ms, later opens median %.3f ms\n", qPrintable(what), first,
                times.empty() ? 0.0 : median(times));
    return 0;
}
