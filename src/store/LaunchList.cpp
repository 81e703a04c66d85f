/*
 * Keeps each launch item as one comma-joined string plus the positions of its first two commas,
 * and cuts out a field only when it is asked for. Values from the settings file go through
 * fromValues, which finds the commas, and then append, which moves them in; an edited item is
 * joined as it is added. Changes to mItems stand between the model's begin and end calls, so that
 * attached views follow, and no insertion goes past maxCount.
 */
#include "store/LaunchList.h"

#include <algorithm>

LaunchList::Entry LaunchList::entryFromStoredValue(QString &&value)
{
    // Commas and size are taken before value is moved from. "Term" becomes "Term,," with commas at
    // 4 and 5; "Term,/bin/x" gets its second comma at 11.
    const LaunchValueCommas commas = findLaunchValueCommas(value);
    const qsizetype size = value.size();
    // A value with fewer than two commas has empty fields for what it lacks.
    if (commas.first < 0)
        return {std::move(value) + QStringLiteral(",,"), size, size + 1};
    if (commas.second < 0)
        return {std::move(value) + u',', commas.first, size};
    return {std::move(value), commas.first, commas.second};
}

LaunchItem LaunchList::at(int index) const
{
    // In "a,bc,d" the commas are at 1 and 4, so the middle field is the 2 characters from 2.
    // Further commas stay in the last field.
    const Entry &e = entry(index);
    return {e.joined.first(e.firstComma), e.joined.sliced(e.firstComma + 1, e.secondComma - e.firstComma - 1),
            e.joined.sliced(e.secondComma + 1)};
}

QString LaunchList::description(int index) const
{
    const Entry &e = entry(index);
    return e.joined.first(e.firstComma);
}

bool LaunchList::append(const LaunchItem &item)
{
    if (isFull())
        return false;
    beginInsertRows({}, count(), count());
    const qsizetype first = item.description.size();
    mItems.push_back({formatLaunchValue(item), first, first + 1 + item.program.size()});
    endInsertRows();
    return true;
}

LaunchList::StoredItems LaunchList::StoredItems::fromValues(std::vector<QString> &&values)
{
    StoredItems items;
    const std::size_t n = std::min(values.size(), std::size_t(maxCount));
    items.mEntries.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
        items.mEntries.push_back(entryFromStoredValue(std::move(values[i])));
    return items;
}

void LaunchList::append(StoredItems &&items)
{
    // With 32760 items already here, 7 more fit, however many are offered.
    const int n = std::min(maxCount - count(), items.count());
    if (n <= 0)
        return;
    beginInsertRows({}, count(), count() + n - 1);
    items.mEntries.resize(n);
    if (mItems.empty())
        mItems = std::move(items.mEntries); // one insertion, and not even a copy
    else
        mItems.append(std::move(items.mEntries));
    endInsertRows();
}

void LaunchList::appendItemsOf(const LaunchList &other)
{
    const int n = std::min(maxCount - count(), other.count());
    if (n <= 0)
        return;
    beginInsertRows({}, count(), count() + n - 1);
    if (mItems.empty() && n == other.count())
        mItems = other.mItems; // shared until either list changes
    else
        mItems.append(other.mItems.first(n));
    endInsertRows();
}

void LaunchList::clear()
{
    beginResetModel();
    mItems.clear();
    endResetModel();
}

void LaunchList::removeAt(int index)
{
    // index must be an existing row, 0 to count() - 1.
    beginRemoveRows({}, index, index);
    mItems.erase(mItems.begin() + index);
    endRemoveRows();
}

int LaunchList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QModelIndex LaunchList::index(int row, int column, const QModelIndex &parent) const
{
    return row >= 0 && row < count() && column == 0 && !parent.isValid() ? createIndex(row, 0)
                                                                         : QModelIndex();
}

QVariant LaunchList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole)
        return {};
    return description(index.row());
}
