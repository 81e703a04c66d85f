#pragma once

#include "store/LaunchItem.h"

#include <QAbstractListModel>
#include <QList>

#include <vector>

/// The launch list: the ordered launch items, appended at the end and removed by
/// index. As a list model it shows the descriptions; the path and filename and the
/// working directory of each item travel with it at the same index.
///
/// Each item is kept as the text the settings file stores for it, with the places
/// of its two separating commas, so that a list of thousands loads and saves
/// without taking every item apart. Lists filled from one another share their items
/// until one of them changes, so that filling a window's list costs nothing.
class LaunchList final : public QAbstractListModel {
    Q_OBJECT
    struct Entry {
        QString joined;
        qsizetype firstComma = 0;
        qsizetype secondComma = 0;
    };

public:
    /// The most items a 16-bit index can address.
    static constexpr int maxCount = 32767;

    /// Items made from values read from the settings file, not yet in any list: made
    /// where no model may be touched (a thread that reads ahead), appended in one go.
    class StoredItems final {
    public:
        static StoredItems fromValues(std::vector<QString> &&values);
        int count() const { return static_cast<int>(mEntries.size()); }

    private:
        friend class LaunchList;
        QList<Entry> mEntries;
    };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return static_cast<int>(mItems.size()); }
    bool isFull() const { return count() >= maxCount; }
    LaunchItem at(int index) const;
    QString description(int index) const;
    /// The item as the settings file stores it: its three fields joined by commas.
    const QString &storedValue(int index) const { return entry(index).joined; }

    /// Appends at the end; refused (false) when the list is full.
    bool append(const LaunchItem &item);
    /// Appends items read from the settings file, as many as fit.
    void append(StoredItems &&items);
    /// Appends the items of other (this one empty or not), as many as fit.
    void appendItemsOf(const LaunchList &other);
    void removeAt(int index);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    /// As the base's, without its virtual calls: a list view asks for every row's
    /// index when it lays the rows out.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const Entry &entry(int index) const { return mItems.at(index); }
    static Entry entryFromStoredValue(QString &&value);

    QList<Entry> mItems;
};
