#include "core/SettingsSnapshot.h"

#include "core/Settings.h"
#include "store/Init.h"

void SettingsSnapshot::load(Init &Init1, LaunchList &list)
{
    Init1.setFileName(QStringLiteral("ZANFOR.INI"));
    Init1.setSection(QStringLiteral("Settings"));
    const QString path = Init1.filePath();
    if (mKept && path == mPath && fileIdentityAt(path) == mIdentity) {
        list.appendItemsOf(mList);
        TakeLoadedSettings(mLoaded);
        return;
    }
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
