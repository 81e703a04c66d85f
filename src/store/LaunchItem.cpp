#include "store/LaunchItem.h"

LaunchKeyName::LaunchKeyName(int number)
{
    char16_t digits[16];
    qsizetype count = 0;
    unsigned value = number < 0 ? 0u - unsigned(number) : unsigned(number);
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value);
    if (number < 0)
        mText[mLength++] = u'-';
    while (count)
        mText[mLength++] = digits[--count];
}

LaunchValueCommas findLaunchValueCommas(QStringView value)
{
    const qsizetype first = value.indexOf(u',');
    return {first, first < 0 ? -1 : value.indexOf(u',', first + 1)};
}

QString formatLaunchValue(const LaunchItem &item)
{
    return item.description + u',' + item.program + u',' + item.directory;
}
