#include "core/SettingsSnapshot.h"

#include "core/Cycle.h"
#include "core/Settings.h"
#include "store/Init.h"

#include <utility>

bool SettingsSnapshot::keepReadAhead()
{
    std::optional<SettingsReadAhead::Read> read = mAhead.take();
    if (!read)
        return false;
    mPath = read->init.filePath();
    mIdentity = read->init.readIdentity();
    mLoaded = read->contents.loaded;
    mList.clear();
    mList.append(std::move(read->contents.items));
    mAheadInit = std::move(read->init);
    mKept = true;
    return true;
}

bool SettingsSnapshot::loadFromReadAhead(Cycle &cycle, Init &Init1, LaunchList &list, const QString &path)
{
    std::optional<SettingsReadAhead::Read> read = mAhead.take();
    if (!read || read->init.filePath() != path || fileIdentityAt(path) != read->init.readIdentity())
        return false;
    // Straight into the window's list: a start loads once, and keeps nothing.
    mKept = false;
    Init1 = std::move(read->init);
    Init1.setEnvironment(cycle.asker.environment);
    list.append(std::move(read->contents.items));
    TakeLoadedSettings(cycle, read->contents.loaded);
    return true;
}

void SettingsSnapshot::load(Cycle &cycle, Init &Init1, LaunchList &list)
{
    nameSettingsFile(cycle, Init1);
    const QString path = Init1.filePath();
    const bool prefilled = std::exchange(mPrefilled, nullptr) == &list;
    std::optional<Init> readAhead = std::exchange(mAheadInit, std::nullopt);
    if (mKept && path == mPath && fileIdentityAt(path) == mIdentity) {
        if (!prefilled)
            list.appendItemsOf(mList);
        // What the read ahead read is the file as it is: a save needs not read it again.
        if (readAhead) {
            Init1 = std::move(*readAhead);
            Init1.setEnvironment(cycle.asker.environment);
        }
        TakeLoadedSettings(cycle, mLoaded);
        return;
    }
    if (prefilled)
        list.clear();
    if (loadFromReadAhead(cycle, Init1, list, path))
        return;
    mKept = false;
    mLoaded = LoadSettingsGiving(cycle, Init1, list);
    if (mLoaded.readFailure)
        return;
    mPath = path;
    mIdentity = Init1.readIdentity();
    // A copy: the list shown is the cycle's to change. The items' text is shared.
    mList.clear();
    mList.appendItemsOf(list);
    mKept = true;
}

void SettingsSnapshot::prefill(LaunchList &list)
{
    (void)keepReadAhead();
    if (!mKept || list.count() != 0)
        return;
    list.appendItemsOf(mList);
    mPrefilled = &list;
}

bool SettingsSnapshot::keepPrefilled(LaunchList &list)
{
    if (keepReadAhead() || !mKept)
        return false;
    mPrefilled = &list;
    return true;
}
