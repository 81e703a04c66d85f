/*
 * Serves a load of the settings from the first source that still matches the file on disk: the
 * kept contents, then a read made ahead, then a fresh read. A list filled beforehand is remembered
 * by its address, so that load() can leave its items in place or empty it first.
 */
#include "core/SettingsSnapshot.h"

#include "core/Cycle.h"
#include "core/Settings.h"
#include "platform/files/Files.h"
#include "store/Init.h"
#include "store/LaunchList.h"

namespace {

bool isTheFileAsItIs(const std::optional<SettingsFileContents> &read, const QString &path)
{
    return read && read->path == path && fileIdentityAt(path) == read->identity;
}

} // namespace

void SettingsSnapshot::load(Cycle &cycle, Init &Init1, LaunchList &list)
{
    nameSettingsFile(cycle, Init1);
    const QString path = Init1.filePath();
    // The mark serves one load: it is cleared here whichever list comes, so a later load of the
    // same list appends again.
    const bool prefilled = std::exchange(mPrefilled, nullptr) == &list;
    if (isTheFileAsItIs(mKept, path)) {
        TakeLoadedSettings(cycle, *mKept);
        // A copy: the list shown is the cycle's to change. The items' text is shared.
        if (!prefilled)
            list.append(LaunchList::StoredItems(mKept->items));
        return;
    }
    if (prefilled)
        list.clear();
    mKept.reset();
    if (std::optional<SettingsFileContents> ahead = mAhead.take(); isTheFileAsItIs(ahead, path)) {
        // Straight into the window's list: a start loads once, and keeps nothing.
        TakeLoadedSettings(cycle, *ahead);
        list.append(std::move(ahead->items));
        return;
    }
    SettingsFileContents read = LoadSettingsGiving(cycle, Init1, list);
    if (!read.readFailure)
        mKept = std::move(read);
}

bool SettingsSnapshot::keepReadAhead()
{
    std::optional<SettingsFileContents> ahead = mAhead.take();
    if (!ahead)
        return false;
    mKept = std::move(ahead);
    return true;
}

void SettingsSnapshot::prefill(LaunchList &list)
{
    (void)keepReadAhead();
    if (!mKept || list.count() != 0)
        return;
    list.append(LaunchList::StoredItems(mKept->items));
    mPrefilled = &list;
}

bool SettingsSnapshot::keepPrefilled(LaunchList &list)
{
    // A read ahead that has just come in replaces mKept, and the list's items came from the
    // earlier contents.
    if (keepReadAhead() || !mKept)
        return false;
    mPrefilled = &list;
    return true;
}
