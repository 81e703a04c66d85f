#pragma once

#include "platform/base/AskerEnvironment.h"

#include <QString>

/// The desktop entry of the installed task manager, as desktops install theirs
/// (GNOME's, Plasma's, Xfce's, LXDE's, LXQt's, MATE's): an application the desktop
/// offers in its menus (offeredInMenus), not one for a terminal, filed under System
/// and either under Monitor or named or keyed as a task or process manager. The
/// current desktop's own comes first, then the first of installedEntries(); empty
/// when none is installed.
QString desktopTaskManager(const AskerEnvironment &environment);
