#pragma once

#include "store/LaunchList.h"

#include <optional>

/// The editing rules of the launch list, without any window: what an item must be,
/// and how adding, replacing and deleting change the list and its selection.

/// The item editor's boxes, in the order the checks look at them.
enum class ItemField { Description, Program, Directory };

/// Why an item is refused, and the box to mend.
struct ItemRefusal {
    ItemField field;
    QString message;

    friend bool operator==(const ItemRefusal &, const ItemRefusal &) = default;
};

/// The first refusal of item, in the order of the checks, or nullopt when it may be
/// stored. isNew: the item would be added rather than replace one, so a full list
/// refuses it.
std::optional<ItemRefusal> checkLaunchItem(const LaunchItem &item, const LaunchList &list, bool isNew);

/// Adds item at the end; returns the row to select, which stays selected.
int addLaunchItem(LaunchList &list, const LaunchItem &item, int selected);
/// Replaces the item at index, selected: it is removed and item goes to the end, so
/// that a changed item moves last; returns the row to select: the one that took its
/// place, as after a delete.
int replaceLaunchItem(LaunchList &list, int index, const LaunchItem &item);
/// Deletes the item at index; returns the row to select: the one that took its
/// place, else the new last one, -1 when the list is empty.
int deleteLaunchItem(LaunchList &list, int index);
