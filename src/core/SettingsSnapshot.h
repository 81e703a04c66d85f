#pragma once

#include "core/SettingsReadAhead.h"
#include "platform/RegularFile.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "store/SettingsFile.h"

#include <QString>

#include <optional>
#include <utility>

struct Cycle;

/// A Zanfor's memory of its last load of the settings, or of their read ahead: the
/// file's path and identity (device, inode, size, modification time to the nanosecond,
/// who may read it), what was read and the launch list. A cycle whose file is that
/// file, unchanged, takes them instead of reading, parsing and decoding it again; any
/// other file, or any change of its identity, is read as a start reads it. A read that
/// failed is not kept.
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
    bool keepReadAhead();
    bool loadFromReadAhead(Cycle &cycle, Init &Init1, LaunchList &list, const QString &path);

    SettingsReadAhead mAhead;
    bool mKept = false;
    QString mPath;
    FileIdentity mIdentity;
    LoadedSettings mLoaded;
    LaunchList mList;
    const LaunchList *mPrefilled = nullptr;
    // The file's component as the read ahead read it, for the load that takes it.
    std::optional<Init> mAheadInit;
};
