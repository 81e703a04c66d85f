#pragma once

#include <QString>

/// One entry of the launch list.
struct LaunchItem {
    QString description; ///< what the list shows
    QString program;     ///< path and filename that is started
    QString directory;   ///< working directory to start it in

    friend bool operator==(const LaunchItem &, const LaunchItem &) = default;
};

/// The settings key of item number n (1-based): "Launch1", "Launch2", ...; built
/// without allocating, as a load or save names every key of the list once.
class LaunchKeyName final {
public:
    explicit LaunchKeyName(int number);
    operator QStringView() const { return {mText, mLength}; }

private:
    char16_t mText[24]; // "Launch", a sign and ten digits at most
    qsizetype mLength = 0;
};

/// Where a stored value splits: its first comma and the first comma after it (-1: none).
struct LaunchValueCommas {
    qsizetype first = -1;
    qsizetype second = -1;
};
LaunchValueCommas findLaunchValueCommas(QStringView value);

/// The three fields joined by single commas, nothing added.
QString formatLaunchValue(const LaunchItem &item);
