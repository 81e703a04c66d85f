#include "core/SettingsSnapshot.h"

#include "core/Settings.h"
#include "store/Init.h"

#include <utility>

void SettingsSnapshot::load(Init &Init1, LaunchList &list)
{
    Init1.setFileName(QStringLiteral("ZANFOR.INI"));
    Init1.setSection(QStringLiteral("Settings"));
    const QString path = Init1.filePath();
    const bool prefilled = std::exchange(mPrefilled, nullptr) == &list;
    if (mKept && path == mPath && fileIdentityAt(path) == mIdentity) {
        if (!prefilled)
            list.appendItemsOf(mList);
        TakeLoadedSettings(mLoaded);
        return;
    }
    if (prefilled)
        list.clear();
    mKept = false;
    mLoaded = LoadSettingsGiving(Init1, list);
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
    if (!mKept || list.count() != 0)
        return;
    list.appendItemsOf(mList);
    mPrefilled = &list;
}
