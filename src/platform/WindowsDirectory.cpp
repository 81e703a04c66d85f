/*
 * Gives the asker's home folder, as homeDirectory finds it.
 */
#include "platform/WindowsDirectory.h"

#include "platform/ProfilePath.h"

QString GetWindowsDirectory(const AskerEnvironment &environment) { return homeDirectory(environment); }
