#include "platform/WindowsDirectory.h"

#include "platform/ProfilePath.h"

QString GetWindowsDirectory() { return homeDirectory(); }
