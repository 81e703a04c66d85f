#include "core/Settings.h"

#include "core/SharedState.h"
#include "platform/MsgBox.h"
#include "platform/WindowsDirectory.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "store/SettingsFile.h"

#include <QDir>

#include <algorithm>

void LoadSettings(Init &Init1, LaunchList &list) { (void)LoadSettingsGiving(Init1, list); }

LoadedSettings LoadSettingsGiving(Init &Init1, LaunchList &list)
{
    gConfirmDeletes = kTrue;
    const LoadedSettings loaded = loadSettingsFile(Init1, list);
    TakeLoadedSettings(loaded);
    if (loaded.readFailure)
        MsgBox(QStringLiteral("The settings could not be read.") + gCRLF + *loaded.readFailure,
               MB_OK_EXCLAMATION, gMsgTitle);
    return loaded;
}

void TakeLoadedSettings(const LoadedSettings &loaded)
{
    gCRLF = QStringLiteral("\r\n");
    gWinDir = GetWindowsDirectory();
    gLastSavedIndex = -1;
    gMainListIndex = 0;
    gEditIndex = -1;
    gTaskManager = loaded.taskManager.value_or(QString());
    gTaskManagerGiven = loaded.taskManager.has_value();
    // A missing or unreadable value keeps the safe side: ask before deleting.
    gConfirmDeletes = loaded.confirmDeletes.value_or(kTrue);
    gLastLoadedIndex = loaded.lastLoadedIndex;
}

Outcome SaveSettings(Init &Init1, const LaunchList &list, qint16 confirmDeletesAtOpen)
{
    const bool confirmDeletesChanged = gConfirmDeletes != confirmDeletesAtOpen;
    if (Init1.readFailure() && (confirmDeletesChanged || gListChanged)) {
        // Saving the list would replace a file whose list was never read.
        return Outcome::failure(
            QStringLiteral(
                "The settings were not read when Zanfor started, so saving now would overwrite them.") +
            gCRLF + QDir::toNativeSeparators(Init1.filePath()) + gCRLF +
            QStringLiteral("Start Zanfor again once the file can be read."));
    }
    SettingsWrite what;
    if (confirmDeletesChanged) {
        const int answer = MsgBox(QStringLiteral("Do you want to save the 'Confirm Deletes' status?"),
                                  MB_YESNO_EXCLAMATION, QStringLiteral("Save Changes?"));
        if (answer == IDYES)
            what.confirmDeletes = gConfirmDeletes;
    }
    what.writeList = gListChanged != 0;
    what.lastKnownIndex = std::max(gLastLoadedIndex, gLastSavedIndex);
    if (const Outcome saved = writeSettingsFile(Init1, list, what); !saved)
        return Outcome::failure(QStringLiteral("The settings could not be saved.") + gCRLF + saved.reason);
    if (what.writeList)
        gLastSavedIndex = std::max(gLastSavedIndex, static_cast<qint16>(list.count() - 1));
    return Outcome::success();
}
