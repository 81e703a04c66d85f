/*
 * Finds installed applications by reading desktop entry files directly, with Qt alone.
 * firstApplicationIn takes the folders from applicationFolders, walks them in that order and
 * parses candidates with readDesktopEntry until one fits. Nothing is cached: a search reads the
 * files again, and the folders and the language of names come from the environment passed in, not
 * from this process's own.
 */
#include "platform/DesktopEntries.h"

#include "platform/ApplicationFolderWalk.h"
#include "platform/ProfilePath.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

QString variable(const AskerEnvironment &environment, const char *name)
{
    return QFile::decodeName(askerVariable(environment, name));
}

// The Name[...] keys to look for, best first, for a locale such as "de_AT.UTF-8@euro":
// lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, as the desktop entry
// specification orders them.
QStringList localisedKeys(const QString &key, const AskerEnvironment &environment)
{
    // The first of the three that is not empty decides alone; a variable set to an empty value
    // counts as unset.
    QString locale = variable(environment, "LC_ALL");
    if (locale.isEmpty())
        locale = variable(environment, "LC_MESSAGES");
    if (locale.isEmpty())
        locale = variable(environment, "LANG");
    // The modifier is cut off before the encoding because it comes last: "de_AT.UTF-8@euro" gives
    // "euro", then "de_AT", then "de" and "AT". Cutting at the dot first would lose the modifier.
    QString modifier;
    if (const qsizetype at = locale.indexOf(u'@'); at >= 0) {
        modifier = locale.mid(at + 1);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(u'.'); dot >= 0)
        locale.truncate(dot);
    const QString language = locale.section(u'_', 0, 0);
    const QString country = locale.contains(u'_') ? locale.section(u'_', 1) : QString();
    QStringList keys;
    const auto add = [&](const QString &suffix) { keys << key + u'[' + suffix + u']'; };
    // Without a real language only the unlocalised key is looked for.
    if (language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX"))
        return {key};
    if (!country.isEmpty() && !modifier.isEmpty())
        add(language + u'_' + country + u'@' + modifier);
    if (!country.isEmpty())
        add(language + u'_' + country);
    if (!modifier.isEmpty())
        add(language + u'@' + modifier);
    add(language);
    keys << key;
    return keys;
}

// The values of the [Desktop Entry] group, keys as written.
std::optional<QHash<QString, QString>> entryGroup(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QString, QString> values;
    bool inGroup = false;
    bool seenGroup = false;
    // Groups may come in any order, and lines outside the wanted one are skipped. Only the first
    // '=' splits, so "Exec=env A=b" keeps "env A=b" as its value. A key given twice keeps its last
    // value.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            seenGroup = seenGroup || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0)
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    // A group that is there but empty still counts as an entry and gives an empty table; only a
    // missing group gives nullopt.
    if (!seenGroup)
        return std::nullopt;
    return values;
}

// Desktop entry ids: the path below the applications folder, '/' read as '-'.
QString entryId(const QString &folder, const QString &path)
{
    return QDir(folder).relativeFilePath(path).replace(u'/', u'-');
}

} // namespace

QStringList applicationFolders(const AskerEnvironment &environment)
{
    QString home = variable(environment, "XDG_DATA_HOME");
    // An empty or relative value falls back to the default below the home directory; relative
    // folders in XDG_DATA_DIRS are passed over.
    if (!QDir::isAbsolutePath(home))
        home = homeDirectory(environment) + QStringLiteral("/.local/share");
    QStringList bases{home};
    QString dirs = variable(environment, "XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            bases << dir;
    QStringList folders;
    for (const QString &base : bases) {
        // Cleaning makes "/usr/share/" and "/usr/share" the same text, so a folder named twice is
        // searched once, at its earlier and more important place.
        const QString folder = QDir::cleanPath(base + QStringLiteral("/applications"));
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

std::optional<DesktopEntry> readDesktopEntry(const QString &path, const AskerEnvironment &environment)
{
    const std::optional<QHash<QString, QString>> group = entryGroup(path);
    if (!group)
        return std::nullopt;
    DesktopEntry entry;
    entry.type = group->value(QStringLiteral("Type"));
    // The keys run from best to plain, so the first one present wins; the name stays empty when
    // the entry has none of them.
    for (const QString &key : localisedKeys(QStringLiteral("Name"), environment)) {
        if (group->contains(key)) {
            entry.name = group->value(key);
            break;
        }
    }
    entry.categories = group->value(QStringLiteral("Categories")).split(u';', Qt::SkipEmptyParts);
    entry.hidden = group->value(QStringLiteral("Hidden")) == QLatin1String("true");
    return entry;
}

QString firstApplicationIn(const QStringList &categories, const AskerEnvironment &environment)
{
    QSet<QString> seen;
    for (const QString &folder : applicationFolders(environment)) {
        QStringList paths;
        for (const std::string &entry :
             walkApplicationFolder(QFile::encodeName(folder).toStdString()).entries)
            paths << folder + u'/' + QFile::decodeName(QByteArray::fromStdString(entry));
        paths.sort(); // the same answer whatever order the folder lists them in
        for (const QString &path : paths) {
            const QString id = entryId(folder, path);
            if (seen.contains(id))
                continue;
            // The id is marked before the entry is read, so a hidden or unreadable entry also
            // masks its namesakes in later folders. "kde/foo.desktop" and "kde-foo.desktop" share
            // one id.
            seen.insert(id);
            const std::optional<DesktopEntry> entry = readDesktopEntry(path, environment);
            if (!entry || entry->hidden || entry->type != QLatin1String("Application"))
                continue;
            // With no categories asked for, this holds for the first visible application.
            if (std::all_of(categories.begin(), categories.end(),
                            [&](const QString &category) { return entry->categories.contains(category); }))
                return path;
        }
    }
    return {};
}
