#pragma once

#include <QString>

/// Where a settings file given by bare name (such as "ZANFOR.INI") lives:
/// $XDG_CONFIG_HOME/zanfor/ when that is an absolute path, else ~/.config/zanfor/.
QString profileFilePath(const QString &bareName);

/// The user's home directory: $HOME, or the password database's entry when unset.
QString homeDirectory();
