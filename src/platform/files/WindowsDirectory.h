#pragma once

#include "platform/base/AskerEnvironment.h"

#include <QString>

/// The directory the old system called the Windows directory. On Linux it is the
/// user's home directory: where a program starts when nothing else is said.
QString GetWindowsDirectory(const AskerEnvironment &environment);
