/*
 * Builds the numbered keys of launch entries, and joins or splits their comma-separated values.
 */
#include "store/LaunchItem.h"

LaunchKeyName::LaunchKeyName(int number)
{
    mText[0] = u'L';
    mText[1] = u'a';
    mText[2] = u'u';
    mText[3] = u'n';
    mText[4] = u'c';
    mText[5] = u'h';
    mLength = 6;
    if (number < 0)
        mText[mLength++] = u'-';
    // Negated as unsigned, since the lowest int has no positive counterpart.
    unsigned value = number < 0 ? 0u - unsigned(number) : unsigned(number);
    qsizetype digits = 1;
    for (unsigned rest = value / 10; rest; rest /= 10)
        ++digits;
    mLength += digits;
    // Filled from the right: 12 puts '2' at index 7, then '1' at 6.
    for (qsizetype at = mLength - 1; digits--; --at, value /= 10)
        mText[at] = char16_t(u'0' + value % 10);
}

LaunchValueCommas findLaunchValueCommas(QStringView value)
{
    const qsizetype first = value.indexOf(u',');
    // "a,b,c" gives 1 and 3.
    return {first, first < 0 ? -1 : value.indexOf(u',', first + 1)};
}

QString formatLaunchValue(const LaunchItem &item)
{
    return item.description + u',' + item.program + u',' + item.directory;
}
