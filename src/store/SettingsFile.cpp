/*
 * Loads and saves the settings through an Init, which holds the current file, section and key
 * between calls. Reading sets all three; writing sets only keys, so Init1 must already point at
 * the right file and section. A save is one beginSave, changes in memory, and one commitSave.
 */
#include "store/SettingsFile.h"

#include "store/Init.h"
#include "store/LaunchList.h"

std::optional<qint16> parseInteger16(const QString &text)
{
    bool ok = false;
    // " 1 " gives 1; "40000" does not fit 16 bits and gives nullopt, as does empty text.
    const short value = text.trimmed().toShort(&ok);
    return ok ? std::optional<qint16>(value) : std::nullopt;
}

SettingsFileContents readSettingsFile(Init &Init1)
{
    SettingsFileContents contents;
    Init1.setFileName(QStringLiteral("ZANFOR.INI"));
    Init1.setSection(QStringLiteral("Settings"));
    Init1.setKey(QStringLiteral("Taskman.exe"));
    contents.taskManager = Init1.find();
    Init1.setKey(QStringLiteral("ConfirmDeletes"));
    contents.confirmDeletes = parseInteger16(Init1.read());
    contents.items = LaunchList::StoredItems::fromValues(Init1.readNumbered("Launch", LaunchList::maxCount));
    // At most 32767 items are kept, so the last index is at most 32766 and fits; no items give -1.
    contents.lastLoadedIndex = static_cast<qint16>(contents.items.count() - 1);
    contents.readFailure = Init1.readFailure();
    contents.path = Init1.filePath();
    contents.identity = Init1.readIdentity(); // of the file the values above came from
    return contents;
}

Outcome writeSettingsFile(Init &Init1, const LaunchList &list, const SettingsWrite &what)
{
    if (!what.confirmDeletes && !what.writeList)
        return Outcome::success();
    if (const Outcome begun = Init1.beginSave(); !begun)
        return begun;

    // Within an open save, writes and removals only change the document in memory
    // and cannot fail; the commit says whether the file took them.
    if (what.confirmDeletes) {
        Init1.setKey(QStringLiteral("ConfirmDeletes"));
        (void)Init1.write(*what.confirmDeletes);
    }
    if (what.writeList) {
        const int c = list.count();
        for (int i = 0; i < c; ++i) {
            Init1.setKey(LaunchKeyName(i + 1));
            (void)Init1.write(list.storedValue(i));
        }
        // Key numbers are one above the index: with 3 items left and lastKnownIndex 4, keys 4 and
        // 5 are removed.
        for (int i = c; i <= what.lastKnownIndex; ++i) {
            Init1.setKey(LaunchKeyName(i + 1));
            (void)Init1.remove();
        }
    }
    return Init1.commitSave();
}
