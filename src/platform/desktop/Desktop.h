#pragma once

// The face of the desktop room: the applications the desktop offers (its desktop
// entries, found by the walk of the applications folders in ApplicationFolderWalk.h)
// and among them its task manager.
#include "platform/desktop/DesktopEntries.h"
#include "platform/desktop/TaskManagerEntry.h"
