// Loading and saving a launch list of 1,000, 10,000 and 32,767 items (or as many as
// the arguments say): the load against reading the same file and splitting it into
// lines, the save against the flushed replacement of the same bytes it cannot do
// without.
#include "platform/files/FileReplacement.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "store/SettingsFile.h"

#include "BenchSupport.h"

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

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

void measure(int items, const QString &folder)
{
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

    const auto readAndSplit = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (lines.size() < items)
            std::abort();
    };
    const auto load = [&] {
        Init init;
        LaunchList list;
        list.append(readSettingsFile(init).items);
        if (list.count() != items)
            std::abort();
    };
    Init init;
    LaunchList list;
    SettingsFileContents loaded = readSettingsFile(init);
    list.append(std::move(loaded.items));
    const auto save = [&] {
        if (!writeSettingsFile(init, list, {std::nullopt, true, loaded.lastLoadedIndex}).ok)
            std::abort();
    };
    // What a save cannot do without: lock, replace the file by a flushed temporary one.
    // A file of its own beside the settings, so that the saves find theirs unchanged.
    const QString twin = folder + "/REPLACED.INI";
    QFile::copy(path, twin);
    const auto replace = [&] {
        FileReplacement replacement;
        if (!replacement.begin(twin).ok || !replacement.commit(bytes).ok)
            std::abort();
    };

    // The first save of a run stores every value anew; later ones find most as they were.
    const double firstSaveMs = timeMs(save);
    const double firstReplaceMs = timeMs(replace);

    // Each round times all four one after the other, so that the ratios compare work
    // done under the same load of the machine; the figures are medians of the rounds.
    const int rounds = 31;
    std::vector<double> floorMs, loadMs, saveMs, replaceMs, loadRatio, saveRatio;
    for (int i = 0; i < rounds; ++i) {
        floorMs.push_back(timeMs(readAndSplit));
        loadMs.push_back(timeMs(load));
        saveMs.push_back(timeMs(save));
        replaceMs.push_back(timeMs(replace));
        loadRatio.push_back(loadMs.back() / floorMs.back());
        saveRatio.push_back(saveMs.back() / replaceMs.back());
    }
    std::printf("file: %lld bytes, %d launch keys; medians of %d rounds\n",
                static_cast<long long>(bytes.size()), items, rounds);
    std::printf("read + split lines:      %8.2f ms\n", median(floorMs));
    std::printf("load launch list:        %8.2f ms  %5.2fx read + split\n", median(loadMs),
                median(loadRatio));
    std::printf("flushed replacement:     %8.2f ms\n", median(replaceMs));
    std::printf("save launch list:        %8.2f ms  %5.2fx the replacement\n", median(saveMs),
                median(saveRatio));
    std::printf("first save of the run:   %8.2f ms  %5.2fx the replacement after it\n", firstSaveMs,
                firstSaveMs / firstReplaceMs);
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
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::clamp(std::atoi(argv[i]), 1, int(LaunchList::maxCount)));
    if (counts.empty())
        counts = {1000, 10000, LaunchList::maxCount};
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    const QString folder = home.path() + "/.config/zanfor";
    QDir().mkpath(folder);
    for (const int items : counts)
        measure(items, folder);
    return 0;
}
