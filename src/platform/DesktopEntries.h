#pragma once

#include "platform/AskerEnvironment.h"

#include <QString>
#include <QStringList>

#include <optional>

/// The folders that hold the installed applications' desktop entries, most
/// important first: the "applications" folder of $XDG_DATA_HOME (~/.local/share),
/// then of each of $XDG_DATA_DIRS (/usr/local/share, /usr/share), as the asker's
/// environment gives them.
QStringList applicationFolders(const AskerEnvironment &environment);

/// What Zanfor reads of a desktop entry (its [Desktop Entry] group).
struct DesktopEntry {
    QString type;
    QString name; ///< in the asker's language where the entry has it
    QStringList categories;
    bool hidden = false; ///< Hidden=true: as if not installed
};

/// The entry in the file at path; nullopt when it is not a desktop entry.
std::optional<DesktopEntry> readDesktopEntry(const QString &path, const AskerEnvironment &environment);

/// The first installed application whose Categories hold every one of categories,
/// searching applicationFolders() in order (an entry of an earlier folder hides one
/// of the same id in a later one) as walkApplicationFolder walks them, so that no loop
/// of links keeps it; empty when there is none.
QString firstApplicationIn(const QStringList &categories, const AskerEnvironment &environment);
