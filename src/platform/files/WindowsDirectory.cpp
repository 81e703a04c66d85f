/*
 * Gives the home directory under another name, with its fallbacks.
 */
#include "platform/files/WindowsDirectory.h"

#include "platform/files/ProfilePath.h"

QString GetWindowsDirectory(const AskerEnvironment &environment) { return homeDirectory(environment); }
