#pragma once

#include "platform/base/Base.h"
#include "platform/files/Files.h"
#include "store/LaunchList.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class Init;

/// ZANFOR.INI as one read found it, with the file's identity then, by which a later load sees it unchanged.
struct SettingsFileContents {
    QString path;
    FileIdentity identity;
    std::optional<QString> taskManager;   ///< nullopt: no such key
    std::optional<qint16> confirmDeletes; ///< nullopt when missing or not a 16-bit integer
    LaunchList::StoredItems items;        ///< Launch1, Launch2, ... up to the first missing or empty key
    qint16 lastLoadedIndex = -1;          ///< of the last item read, -1 for none
    /// Set when the file exists but could not be read: its path and why.
    std::optional<QString> readFailure;
};

/// Points Init1 at ZANFOR.INI [Settings] and reads it. The items are not yet in a
/// list: a thread of its own may read them, and a load that is given them again later
/// (the file unchanged) does not read the file.
SettingsFileContents readSettingsFile(Init &Init1);

/// What a save writes.
struct SettingsWrite {
    std::optional<qint16> confirmDeletes; ///< written when set
    bool writeList = false;
    /// The highest item index whose key this run loaded or wrote.
    qint16 lastKnownIndex = -1;
};

/// Writes the Confirm Deletes value and the launch list in one replacement of the
/// file. The list goes to Launch1..LaunchN; the keys after it are deleted up to the
/// last one this run knows of, and no further: a key it never loaded is not its own.
Outcome writeSettingsFile(Init &Init1, const LaunchList &list, const SettingsWrite &what);

/// "ConfirmDeletes" as a 16-bit integer, blanks around it allowed.
std::optional<qint16> parseInteger16(const QString &text);
