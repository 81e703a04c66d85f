#pragma once

// Zanfor is a pop-up launcher: frmMain (src/ui/MAIN) shows the launch list, starts
// one item through the shell (src/core/Launching) and ends. frmConfigure
// (src/ui/CONFIG) edits the list in place and saves it to ZANFOR.INI through the
// one Init component (src/store); frmAdd (src/ui/ADD) edits one item. The windows
// pass state to each other through the program-wide variables below, and reach
// everything outside the program through the adapters in src/platform.

#include <QString>
#include <QtGlobal>

/// Flags are 16-bit integers: True is -1, False is 0, and any nonzero value counts as set.
inline constexpr qint16 kTrue = -1;
inline constexpr qint16 kFalse = 0;

/// Title of the launch error report and of the item editor's check messages.
inline const QString gMsgTitle = QStringLiteral("Zanfor 1.0");
/// The line break inside message texts.
inline QString gCRLF;
/// Offered by the item editor as the working directory; the user's home directory.
inline QString gWinDir;
/// The program the Task Manager button starts ("Taskman.exe" in the settings file).
inline QString gTaskManager;
/// Whether the settings file has the "Taskman.exe" key at all: without it the Task
/// Manager button starts the desktop's own task manager.
inline bool gTaskManagerGiven = false;
/// Nonzero: ask before deleting a launch item.
inline qint16 gConfirmDeletes = 0;
/// Number of launch items read at start-up, minus 1.
inline qint16 gLastLoadedIndex = 0;
/// The highest launch item index a save of this run wrote, -1 for none: with
/// gLastLoadedIndex it bounds the keys a later save may delete.
inline qint16 gLastSavedIndex = -1;
/// The launcher list's remembered selection, -1 for none.
inline qint16 gMainListIndex = 0;
/// The launch list changed since the configuration dialog opened.
inline qint16 gListChanged = 0;
/// The launch item the editor replaces, -1 when adding.
inline qint16 gEditIndex = 0;

/// Back to the state before start-up; for tests that start the program many times.
void resetSharedState();
