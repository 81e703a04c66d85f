#pragma once

#include "platform/base/AskerEnvironment.h"

#include <QString>

/// Where a settings file given by bare name (such as "ZANFOR.INI") lives:
/// $XDG_CONFIG_HOME/zanfor/ when that is an absolute path, else ~/.config/zanfor/,
/// as the asker's environment gives them.
QString profileFilePath(const QString &bareName, const AskerEnvironment &environment);

/// The user's home directory: the asker's $HOME, or the password database's entry
/// when unset.
QString homeDirectory(const AskerEnvironment &environment);
