#pragma once

#include "core/SharedState.h"
#include "platform/launch/Launch.h"

#include <QString>
#include <QtGlobal>

/// One launcher's run, from the request (or the start) to its end: the variables its
/// windows share, as the settings file and their use set them, and the context of
/// whoever asked for it, which every program it starts takes on. A fresh Zanfor has
/// one, whose asker is its own process; a resident one makes one for each request,
/// so that nothing of one run is seen by the next.
struct Cycle {
    /// The context the run's programs start in: its asker's (empty parts: this process's).
    ProcessContext asker;

    /// The line break inside message texts.
    QString gCRLF;
    /// Offered by the item editor as the working directory; the user's home directory.
    QString gWinDir;
    /// The program the Task Manager button starts ("Taskman.exe" in the settings file).
    QString gTaskManager;
    /// Whether the settings file has the "Taskman.exe" key at all: without it the Task
    /// Manager button starts the desktop's own task manager.
    bool gTaskManagerGiven = false;
    /// Nonzero: ask before deleting a launch item.
    qint16 gConfirmDeletes = 0;
    /// Number of launch items read at start-up, minus 1.
    qint16 gLastLoadedIndex = 0;
    /// The highest launch item index a save of this run wrote, -1 for none: with
    /// gLastLoadedIndex it bounds the keys a later save may delete.
    qint16 gLastSavedIndex = -1;
    /// The launcher list's remembered selection, -1 for none.
    qint16 gMainListIndex = 0;
    /// The launch list changed since the configuration dialog opened.
    qint16 gListChanged = 0;
    /// The launch item the editor replaces, -1 when adding.
    qint16 gEditIndex = 0;

    /// The run is being ended (its asker went): its dialogs are closing, and what runs
    /// on as each returns starts, saves and asks nothing more.
    bool ending = false;
};
