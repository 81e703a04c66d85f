#include "store/LaunchItem.h"

QString launchKeyName(int number) { return QStringLiteral("Launch") + QString::number(number); }

LaunchItem parseLaunchValue(const QString &value)
{
    LaunchItem item;
    const qsizetype first = value.indexOf(u',');
    if (first < 0) {
        item.description = value;
        return item;
    }
    item.description = value.first(first);
    const qsizetype second = value.indexOf(u',', first + 1);
    if (second < 0) {
        item.program = value.sliced(first + 1);
        return item;
    }
    item.program = value.sliced(first + 1, second - first - 1);
    item.directory = value.sliced(second + 1);
    return item;
}

QString formatLaunchValue(const LaunchItem &item)
{
    return item.description + u',' + item.program + u',' + item.directory;
}
