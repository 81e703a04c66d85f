// Loading and saving a launch list of 32,767 items against the floor of reading the
// same file and splitting it into lines. Prints the median of several runs.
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
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    const QString folder = home.path() + "/.config/zanfor";
    QDir().mkpath(folder);
    const QString path = folder + "/ZANFOR.INI";

    QByteArray bytes = "[Settings]\nTaskman.exe=top\nConfirmDeletes=-1\n";
    for (int n = 1; n <= LaunchList::maxCount; ++n)
        bytes += "Launch" + QByteArray::number(n) + "=Program number " + QByteArray::number(n) +
                 ",/usr/bin/program-" + QByteArray::number(n) + ",/home/user/work/" + QByteArray::number(n) + "\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();

    const int runs = 9;
    const double floorMs = medianMs(runs, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (lines.size() < LaunchList::maxCount)
            std::abort();
    });
    const double loadMs = medianMs(runs, [&] {
        Init init;
        LaunchList list;
        loadSettingsFile(init, list);
        if (list.count() != LaunchList::maxCount)
            std::abort();
    });
    Init init;
    LaunchList list;
    const LoadedSettings loaded = loadSettingsFile(init, list);
    const double saveMs = medianMs(runs, [&] {
        if (!writeSettingsFile(init, list, {std::nullopt, true, loaded.lastLoadedIndex}).ok)
            std::abort();
    });
    // What a save cannot do without: lock, replace the file by a flushed temporary one.
    const double replaceMs = medianMs(runs, [&] {
        FileReplacement replacement;
        if (!replacement.begin(path).ok || !replacement.commit(bytes).ok)
            std::abort();
    });
    std::printf("file: %lld bytes, %d launch keys\n", static_cast<long long>(bytes.size()), LaunchList::maxCount);
    std::printf("read + split lines: %8.2f ms\n", floorMs);
    std::printf("load launch list:   %8.2f ms  (%.2fx)\n", loadMs, loadMs / floorMs);
    std::printf("save launch list:   %8.2f ms  (%.2fx)\n", saveMs, saveMs / floorMs);
    std::printf("  of which the flushed replacement of the file alone: %.2f ms\n", replaceMs);
    return 0;
}
