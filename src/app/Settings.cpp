/*
 * Moves settings between the file store and the shared globals: loading resets the globals before
 * taking over what the file gave, and saving gathers the changes into one write.
 */
#include "app/Settings.h"

#include "app/SharedState.h"
#include "platform/MsgBox.h"
#include "platform/WindowsDirectory.h"
#include "store/SettingsFile.h"

void LoadSettings(Init &Init1, LaunchList &list)
{
    gCRLF = QStringLiteral("\r\n");
    gWinDir = GetWindowsDirectory();
    gConfirmDeletes = kTrue;
    gLastLoadedIndex = 0;
    gMainListIndex = 0;
    gEditIndex = -1;

    const LoadedSettings loaded = loadSettingsFile(Init1, list);
    gTaskManager = loaded.taskManager;
    // A missing or unreadable value keeps the safe side: ask before deleting.
    gConfirmDeletes = loaded.confirmDeletes.value_or(kTrue);
    gLastLoadedIndex = loaded.lastLoadedIndex;
}

Outcome SaveSettings(Init &Init1, const LaunchList &list, qint16 confirmDeletesAtOpen)
{
    SettingsWrite what;
    // Asks only when the flag differs from its value at opening. An answer other than Yes leaves
    // the flag out of the write, while the list and the index are still handed on.
    if (gConfirmDeletes != confirmDeletesAtOpen) {
        const int answer = MsgBox(QStringLiteral("Do you want to save the 'Confirm Deletes' status?"),
                                  MB_YESNO_EXCLAMATION, QStringLiteral("Save Changes?"));
        if (answer == IDYES)
            what.confirmDeletes = gConfirmDeletes;
    }
    what.writeList = gListChanged != 0;
    what.lastLoadedIndex = gLastLoadedIndex;
    return writeSettingsFile(Init1, list, what);
}
