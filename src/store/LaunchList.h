#pragma once

#include "store/LaunchItem.h"

#include <QAbstractListModel>

#include <vector>

/// The launch list: the ordered launch items, appended at the end and removed by
/// index. As a list model it shows the descriptions; the path and filename and the
/// working directory of each item travel with it at the same index.
class LaunchList final : public QAbstractListModel {
    Q_OBJECT
public:
    /// The most items a 16-bit index can address.
    static constexpr int maxCount = 32767;

    using QAbstractListModel::QAbstractListModel;

    int count() const { return static_cast<int>(mItems.size()); }
    bool isFull() const { return count() >= maxCount; }
    const LaunchItem &at(int index) const { return mItems.at(static_cast<std::size_t>(index)); }

    /// Appends at the end; refused (false) when the list is full.
    bool append(const LaunchItem &item);
    void removeAt(int index);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<LaunchItem> mItems;
};
