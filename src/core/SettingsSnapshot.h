#pragma once

#include "core/SettingsReadAhead.h"
#include "store/SettingsFile.h"

#include <optional>
#include <utility>

class Init;
class LaunchList;
struct Cycle;

/// A Zanfor's memory of its last load of the settings, or of their read ahead. A
/// cycle whose file is that file, with the identity it had then (device, inode, size,
/// modification time to the nanosecond, who may read it), takes them instead of
/// reading, parsing and decoding it again; any other file, or any change of its
/// identity, is read as a start reads it. A read that failed is not kept.
class SettingsSnapshot final {
public:
    /// Takes the settings being read ahead: the next load() or prefill() waits for
    /// them and uses them when the file is still that file, unchanged.
    void useReadAhead(SettingsReadAhead &&ahead) { mAhead = std::move(ahead); }
    /// As LoadSettings(cycle, Init1, list), from memory when the file is unchanged
    /// since the last load. Init1 then reads the file only if a save needs it.
    void load(Cycle &cycle, Init &Init1, LaunchList &list);
    /// Fills the empty list of a window made ahead with the kept items, so that it is
    /// laid out before it is asked for; load() then keeps them if the file is unchanged.
    void prefill(LaunchList &list);
    /// Takes a window's list that still holds what the last load() gave it, unchanged,
    /// as prefilled. False when nothing is kept that it could be known by: the list is
    /// then to be emptied and prefilled.
    bool keepPrefilled(LaunchList &list);

private:
    // Takes a read-ahead that has come into the kept contents; true when one had.
    bool keepReadAhead();

    SettingsReadAhead mAhead;
    std::optional<SettingsFileContents> mKept;
    const LaunchList *mPrefilled = nullptr;
};
