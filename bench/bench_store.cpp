// Loading and saving a launch list of 32,767 items (or as many as the first argument
// says) against the floor of reading the same file and splitting it into lines.
// Prints the median of several runs.
#include "platform/FileReplacement.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "store/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

struct Timing {
    double first = 0;  // the first run: cold caches and a heap still to grow
    double median = 0; // of the runs
};

Timing timeMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    return {first, times[times.size() / 2]};
}

} // namespace

int main(int argc, char *argv[])
{
    // NOTE: glibc hands freed memory back to the system once more than a threshold is
    // free at the top of the heap. Repeated runs that free more than that fault every
    // page in again, runs that free less do not; a program that loads once pays the
    // faults once either way. Keeping freed memory makes the runs compare the work.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 26);
    QCoreApplication app(argc, argv);
    const int items =
        argc > 1 ? std::clamp(std::atoi(argv[1]), 1, int(LaunchList::maxCount)) : LaunchList::maxCount;
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    const QString folder = home.path() + "/.config/zanfor";
    QDir().mkpath(folder);
    const QString path = folder + "/ZANFOR.INI";

    QByteArray bytes = "[Settings]\nTaskman.exe=top\nConfirmDeletes=-1\n";
    for (int n = 1; n <= items; ++n)
        bytes += "Launch" + QByteArray::number(n) + "=Program number " + QByteArray::number(n) +
                 ",/usr/bin/program-" + QByteArray::number(n) + ",/home/user/work/" + QByteArray::number(n) +
                 "\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();

    const int runs = 9;
    const Timing floorMs = timeMs(runs, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (lines.size() < items)
            std::abort();
    });
    const Timing loadMs = timeMs(runs, [&] {
        Init init;
        LaunchList list;
        loadSettingsFile(init, list);
        if (list.count() != items)
            std::abort();
    });
    Init init;
    LaunchList list;
    const LoadedSettings loaded = loadSettingsFile(init, list);
    const Timing saveMs = timeMs(runs, [&] {
        if (!writeSettingsFile(init, list, {std::nullopt, true, loaded.lastLoadedIndex}).ok)
            std::abort();
    });
    // What a save cannot do without: lock, replace the file by a flushed temporary one.
    const Timing replaceMs = timeMs(runs, [&] {
        FileReplacement replacement;
        if (!replacement.begin(path).ok || !replacement.commit(bytes).ok)
            std::abort();
    });
    std::printf("file: %lld bytes, %d launch keys\n", static_cast<long long>(bytes.size()), items);
    std::printf("median of %d runs (first run)\n", runs);
    std::printf("read + split lines: %8.2f ms          (%.2f ms)\n", floorMs.median, floorMs.first);
    std::printf("load launch list:   %8.2f ms  %5.2fx  (%.2f ms, %.2fx)\n", loadMs.median,
                loadMs.median / floorMs.median, loadMs.first, loadMs.first / floorMs.first);
    std::printf("save launch list:   %8.2f ms  %5.2fx  (%.2f ms, %.2fx)\n", saveMs.median,
                saveMs.median / floorMs.median, saveMs.first, saveMs.first / floorMs.first);
    std::printf("  of which the flushed replacement of the file: %.2f ms\n", replaceMs.median);
    return 0;
}
