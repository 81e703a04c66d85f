#pragma once

#include "platform/base/Base.h"
#include "store/SettingsFile.h"

#include <QtGlobal>

class Init;
class LaunchList;
struct Cycle;

/// Gives the cycle's shared variables their start values and reads the asker's
/// ZANFOR.INI into them and into the (empty) launch list. A file that exists but
/// cannot be read is said in a message box; the program then starts as without one.
void LoadSettings(Cycle &cycle, Init &Init1, LaunchList &list);
/// LoadSettings, giving what it read to keep for a later load; the list holds a copy
/// of its items.
SettingsFileContents LoadSettingsGiving(Cycle &cycle, Init &Init1, LaunchList &list);
/// Sets the shared variables as LoadSettings does after a read that gave contents.
void TakeLoadedSettings(Cycle &cycle, const SettingsFileContents &contents);
/// Init1 as LoadSettings sets it up: ZANFOR.INI's Settings section, in the asker's
/// settings folder.
void nameSettingsFile(const Cycle &cycle, Init &Init1);

/// Run by the configuration dialog's OK. Offers to save the Confirm Deletes state when
/// it differs from its value when the dialog opened, and rewrites the launch list when
/// it was changed. A failure gives the text to show, which says why; the file is
/// then as it was. Nothing is saved in a run whose start-up read failed, nor in one
/// that is ending.
Outcome SaveSettings(Cycle &cycle, Init &Init1, const LaunchList &list, qint16 confirmDeletesAtOpen);
