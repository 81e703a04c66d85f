#include "core/Settings.h"

#include "core/Cycle.h"
#include "platform/base/Base.h"
#include "platform/files/Files.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "store/SettingsFile.h"

#include <QDir>

#include <algorithm>
#include <utility>

void nameSettingsFile(const Cycle &cycle, Init &Init1)
{
    Init1.setEnvironment(cycle.asker.environment);
    Init1.setFileName(QStringLiteral("ZANFOR.INI"));
    Init1.setSection(QStringLiteral("Settings"));
}

namespace {

SettingsFileContents readNamedSettingsFile(const Cycle &cycle, Init &Init1)
{
    nameSettingsFile(cycle, Init1);
    return readSettingsFile(Init1);
}

// After the shared variables are set: the message's line breaks are the cycle's.
void sayReadFailure(const Cycle &cycle, const SettingsFileContents &contents)
{
    if (contents.readFailure)
        MsgBox(QStringLiteral("The settings could not be read.") + cycle.gCRLF + *contents.readFailure,
               MB_OK_EXCLAMATION, gMsgTitle);
}

} // namespace

void LoadSettings(Cycle &cycle, Init &Init1, LaunchList &list)
{
    SettingsFileContents contents = readNamedSettingsFile(cycle, Init1);
    TakeLoadedSettings(cycle, contents);
    list.append(std::move(contents.items)); // one insertion, not one per item
    sayReadFailure(cycle, contents);
}

SettingsFileContents LoadSettingsGiving(Cycle &cycle, Init &Init1, LaunchList &list)
{
    SettingsFileContents contents = readNamedSettingsFile(cycle, Init1);
    TakeLoadedSettings(cycle, contents);
    // A copy: the list shown is the cycle's to change. The items' text is shared.
    list.append(LaunchList::StoredItems(contents.items));
    sayReadFailure(cycle, contents);
    return contents;
}

void TakeLoadedSettings(Cycle &cycle, const SettingsFileContents &contents)
{
    cycle.gCRLF = QStringLiteral("\r\n");
    cycle.gWinDir = GetWindowsDirectory(cycle.asker.environment);
    cycle.gLastSavedIndex = -1;
    cycle.gMainListIndex = 0;
    cycle.gEditIndex = -1;
    cycle.gTaskManager = contents.taskManager.value_or(QString());
    cycle.gTaskManagerGiven = contents.taskManager.has_value();
    // A missing or unreadable value keeps the safe side: ask before deleting.
    cycle.gConfirmDeletes = contents.confirmDeletes.value_or(kTrue);
    cycle.gLastLoadedIndex = contents.lastLoadedIndex;
}

Outcome SaveSettings(Cycle &cycle, Init &Init1, const LaunchList &list, qint16 confirmDeletesAtOpen)
{
    const bool confirmDeletesChanged = cycle.gConfirmDeletes != confirmDeletesAtOpen;
    if (Init1.readFailure() && (confirmDeletesChanged || cycle.gListChanged)) {
        // Saving the list would replace a file whose list was never read.
        return Outcome::failure(
            QStringLiteral(
                "The settings were not read when Zanfor started, so saving now would overwrite them.") +
            cycle.gCRLF + QDir::toNativeSeparators(Init1.filePath()) + cycle.gCRLF +
            QStringLiteral("Start Zanfor again once the file can be read."));
    }
    SettingsWrite what;
    if (confirmDeletesChanged) {
        const int answer = MsgBox(QStringLiteral("Do you want to save the 'Confirm Deletes' status?"),
                                  MB_YESNO_EXCLAMATION, QStringLiteral("Save Changes?"));
        if (answer == IDYES)
            what.confirmDeletes = cycle.gConfirmDeletes;
    }
    // A run that ends while the question is open ends as a fresh Zanfor killed there
    // would: the question was not answered, and nothing is written.
    if (cycle.ending)
        return Outcome::failure(QStringLiteral("The launcher was closed before the settings were saved."));
    what.writeList = cycle.gListChanged != 0;
    what.lastKnownIndex = std::max(cycle.gLastLoadedIndex, cycle.gLastSavedIndex);
    if (const Outcome saved = writeSettingsFile(Init1, list, what); !saved)
        return Outcome::failure(QStringLiteral("The settings could not be saved.") + cycle.gCRLF +
                                saved.reason);
    if (what.writeList)
        cycle.gLastSavedIndex = std::max(cycle.gLastSavedIndex, static_cast<qint16>(list.count() - 1));
    return Outcome::success();
}
