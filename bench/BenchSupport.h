#pragma once

// What the benches share: the median of their rounds, and for the window benches their
// offscreen home, the list file they open and the load the machine was under.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

/// A home of the bench's own on the offscreen platform, with its settings folder, made
/// before the application: the user's own settings are never read or written.
class OffscreenHome {
public:
    OffscreenHome()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", mDir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (mDir.path() + "/.config").toLocal8Bit());
        QDir().mkpath(configFolder());
    }
    QString configFolder() const { return mDir.path() + "/.config/zanfor"; }

private:
    QTemporaryDir mDir;
};

/// A ZANFOR.INI at path with items launch items after the given first lines.
inline void writeLaunchList(const QString &path, int items, const QByteArray &firstLines)
{
    QByteArray bytes = firstLines;
    for (int n = 1; n <= items; ++n)
        bytes += "Launch" + QByteArray::number(n) + "=Program number " + QByteArray::number(n) +
                 ",/usr/bin/program-" + QByteArray::number(n) + ",/home/user/" + QByteArray::number(n) + "\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void printLoad()
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}
