#pragma once

#include "platform/base/AskerEnvironment.h"

#include <QString>
#include <QStringList>

#include <optional>

/// The folders that hold the installed applications' desktop entries, most
/// important first: the "applications" folder of $XDG_DATA_HOME (~/.local/share),
/// then of each of $XDG_DATA_DIRS (/usr/local/share, /usr/share), as the asker's
/// environment gives them.
QStringList applicationFolders(const AskerEnvironment &environment);

/// What Zanfor reads of a desktop entry (its [Desktop Entry] group), escapes decoded.
struct DesktopEntry {
    QString type;
    QString name;        ///< in the asker's language where the entry has it
    QString genericName; ///< the same
    QString untranslatedName;
    QString untranslatedGenericName;
    QStringList categories;
    QStringList keywords; ///< the untranslated ones, then those in the asker's language
    QStringList onlyShowIn;
    QStringList notShowIn;
    QString tryExec;
    bool hidden = false;    ///< Hidden=true: as if not installed
    bool noDisplay = false; ///< installed, but kept out of menus
    bool terminal = false;  ///< runs in a terminal
};

/// The entry in the file at path; nullopt when it is not a desktop entry.
std::optional<DesktopEntry> readDesktopEntry(const QString &path, const AskerEnvironment &environment);

/// Whether the desktop would offer the entry as an application in its menus, as
/// GIO's g_app_info_should_show decides with the asker's XDG_CURRENT_DESKTOP and
/// PATH: an application that is neither Hidden nor NoDisplay, shown in the current
/// desktop by OnlyShowIn and NotShowIn, whose TryExec program is there.
bool offeredInMenus(const DesktopEntry &entry, const AskerEnvironment &environment);

/// Whether the entry is shown in the asker's current desktop (OnlyShowIn, NotShowIn).
bool shownInCurrentDesktop(const DesktopEntry &entry, const AskerEnvironment &environment);

/// The desktops the asker is in, most specific first ($XDG_CURRENT_DESKTOP).
QStringList currentDesktops(const AskerEnvironment &environment);

/// An installed desktop entry: its desktop id ("kde-foo.desktop" for kde/foo.desktop),
/// file and contents.
struct InstalledEntry {
    QString id;
    QString path;
    DesktopEntry entry;
};

/// Every readable desktop entry of applicationFolders(), in order (an entry of an
/// earlier folder hides one of the same id in a later one, even one it makes Hidden),
/// each folder walked as walkApplicationFolder walks it, so that no loop of links
/// keeps it, paths sorted within a folder.
QList<InstalledEntry> installedEntries(const AskerEnvironment &environment);

/// What a dropped menu item (menu://applications/System/foo.desktop, as file
/// managers show the applications menu) stands for: the file of its desktop entry,
/// or why there is none.
struct MenuItemEntry {
    QString path;
    QString failure;
};
MenuItemEntry entryForMenuItem(const QString &uri, const AskerEnvironment &environment);
