#include "store/LaunchList.h"

bool LaunchList::append(const LaunchItem &item)
{
    if (isFull())
        return false;
    beginInsertRows({}, count(), count());
    mItems.push_back(item);
    endInsertRows();
    return true;
}

void LaunchList::removeAt(int index)
{
    beginRemoveRows({}, index, index);
    mItems.erase(mItems.begin() + index);
    endRemoveRows();
}

int LaunchList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant LaunchList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole)
        return {};
    return at(index.row()).description;
}
