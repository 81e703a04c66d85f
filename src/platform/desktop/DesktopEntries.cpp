/*
 * Finds the desktop entries an asker's environment offers, reads them, and decides which of them
 * its menus show. The applications folders are listed in order of precedence, each is walked, and
 * the first file with a given id hides later ones. A file is read in two steps: its main group
 * into a table of raw values, then the wanted keys out of that table with escapes, lists and
 * translations resolved. Every look-up takes the asker's environment, so locale, search path and
 * current desktop are the asker's. Nothing is cached: each call reads the folders and files again.
 */
#include "platform/desktop/DesktopEntries.h"

#include "platform/desktop/ApplicationFolderWalk.h"
#include "platform/files/ProfilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <unistd.h>

namespace {

QString variable(const AskerEnvironment &environment, const char *name)
{
    // An absent variable and an empty one both come out empty here; a caller that must tell them
    // apart asks askerVariable itself.
    return QFile::decodeName(askerVariable(environment, name));
}

// The Name[...] keys to look for, best first, for a locale such as "de_AT.UTF-8@euro":
// lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, as the desktop entry
// specification orders them.
QStringList localisedKeys(const QString &key, const AskerEnvironment &environment)
{
    QString locale = variable(environment, "LC_ALL");
    if (locale.isEmpty())
        locale = variable(environment, "LC_MESSAGES");
    if (locale.isEmpty())
        locale = variable(environment, "LANG");
    QString modifier;
    // The modifier is cut off before the codeset, since cutting at the '.' first would take it
    // along: "de_AT.UTF-8@euro" leaves "euro" and "de_AT.UTF-8", then "de_AT".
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
    // The untranslated locales have no suffixed keys; "C.UTF-8" lands here too, as its codeset is
    // gone by now.
    if (language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX"))
        return {key};
    if (!country.isEmpty() && !modifier.isEmpty())
        add(language + u'_' + country + u'@' + modifier);
    if (!country.isEmpty())
        add(language + u'_' + country);
    if (!modifier.isEmpty())
        add(language + u'@' + modifier);
    add(language);
    // The plain key comes last, as the fallback. Name under de_AT@euro gives Name[de_AT@euro],
    // Name[de_AT], Name[de@euro], Name[de], Name.
    keys << key;
    return keys;
}

// The values of the [Desktop Entry] group, keys as written.
std::optional<QHash<QString, QString>> entryGroup(const QString &path)
{
    // A file that can't be opened and one without the group both give nullopt, while a group with
    // no keys gives an empty table. Values stay undecoded, because a list has to be split before
    // its escapes are read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QString, QString> values;
    bool inGroup = false;
    bool seenGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Another group's header switches reading off, so the Name of an action group does not
            // replace the entry's own.
            inGroup = line == QLatin1String("[Desktop Entry]");
            seenGroup = seenGroup || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // The first '=' splits the line, so "Exec=env A=b" keeps "env A=b" as its value; a line
        // with no key before it is dropped. Of a key given twice the later value stays.
        if (inGroup && equals > 0)
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    if (!seenGroup)
        return std::nullopt;
    return values;
}

// A string value with its escapes read: \s \n \t \r \\.
QString decodedString(const QString &value)
{
    QString decoded;
    decoded.reserve(value.size());
    // One pass from left to right, each escape consumed whole: an escaped backslash followed by n
    // gives a backslash and an n, not a line break. A lone backslash at the end is kept.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            decoded += c;
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            decoded += u' ';
            break;
        case 'n':
            decoded += u'\n';
            break;
        case 't':
            decoded += u'\t';
            break;
        case 'r':
            decoded += u'\r';
            break;
        case '\\':
            decoded += u'\\';
            break;
        default: // not an escape: kept as written
            decoded += c;
            decoded += value[i];
        }
    }
    return decoded;
}

// A list value: parts ended by ';', where "\;" is a ';' within a part.
QStringList decodedList(const QString &value)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash and the character after it are taken together, so the second half of an
        // escaped backslash can't be read as escaping a ';'. "a\;b;c;" gives "a;b" and "c", and
        // "x\\;y" gives "x\" and "y".
        if (value[i] == u'\\' && i + 1 < value.size()) {
            if (value[i + 1] == u';')
                part += u';';
            else
                part += value.mid(i, 2); // left to decodedString
            ++i;
        } else if (value[i] == u';') {
            parts << decodedString(part);
            part.clear();
        } else {
            part += value[i];
        }
    }
    // The last part counts even without its closing ';'.
    if (!part.isEmpty())
        parts << decodedString(part);
    parts.removeAll(QString());
    return parts;
}

// Where the asker's shell would find program, as GIO looks for a TryExec program.
bool programInPath(const QString &program, const AskerEnvironment &environment)
{
    const auto runnable = [](const QString &path) {
        const QFileInfo file(path);
        // Folders carry execute permission as well, so the permission alone would not prove a
        // program.
        return file.isFile() && access(QFile::encodeName(path).constData(), X_OK) == 0;
    };
    if (program.contains(u'/'))
        return runnable(program);
    QString path = variable(environment, "PATH");
    // Only an absent PATH, told by the null array, gets this default; one that is set but empty
    // names no folder, and nothing is found.
    if (askerVariable(environment, "PATH").isNull())
        path = QStringLiteral("/usr/local/bin:/usr/bin:/bin");
    for (const QString &folder : path.split(u':', Qt::SkipEmptyParts))
        if (runnable(folder + u'/' + program))
            return true;
    return false;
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
    // Empty and relative values both fail this test and fall back to the folder below the asker's
    // home.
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
        // Cleaned before comparing, so that "/usr/share/" and "/usr/share" give one folder. The
        // first place is kept, because the order decides which entry wins in installedEntries.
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
    const auto text = [&](const char *key) { return decodedString(group->value(QLatin1String(key))); };
    // Takes the raw value: decoding it first would turn "\;" into nothing decodedList could tell
    // from a separator.
    const auto list = [&](const QString &key) { return decodedList(group->value(key)); };
    const auto localised = [&](const char *key) {
        // The first key present wins, even when its value is empty; a key missing in every form
        // gives an empty string.
        for (const QString &name : localisedKeys(QLatin1String(key), environment))
            if (group->contains(name))
                return decodedString(group->value(name));
        return QString();
    };
    DesktopEntry entry;
    entry.type = text("Type");
    entry.name = localised("Name");
    entry.genericName = localised("GenericName");
    entry.untranslatedName = text("Name");
    entry.untranslatedGenericName = text("GenericName");
    entry.categories = list(QStringLiteral("Categories"));
    entry.keywords = list(QStringLiteral("Keywords"));
    // The plain keywords are in already, so only the best translated list is added to them: with
    // Keywords[de_AT] and Keywords[de] both there, de_AT's alone joins.
    for (const QString &key : localisedKeys(QStringLiteral("Keywords"), environment)) {
        if (key != QLatin1String("Keywords") && group->contains(key)) {
            entry.keywords << list(key);
            break;
        }
    }
    entry.onlyShowIn = list(QStringLiteral("OnlyShowIn"));
    entry.notShowIn = list(QStringLiteral("NotShowIn"));
    entry.tryExec = text("TryExec");
    // Only the exact word "true" sets a flag; an absent key or any other spelling leaves it false.
    entry.hidden = text("Hidden") == QLatin1String("true");
    entry.noDisplay = text("NoDisplay") == QLatin1String("true");
    entry.terminal = text("Terminal") == QLatin1String("true");
    return entry;
}

QStringList currentDesktops(const AskerEnvironment &environment)
{
    return variable(environment, "XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
}

// As GIO decides: the first current desktop named in either list settles it.
bool shownInCurrentDesktop(const DesktopEntry &entry, const AskerEnvironment &environment)
{
    // With "ubuntu:GNOME" and NotShowIn=GNOME, ubuntu settles nothing and GNOME then hides the
    // entry. Within one desktop OnlyShowIn is asked first.
    for (const QString &desktop : currentDesktops(environment)) {
        if (entry.onlyShowIn.contains(desktop))
            return true;
        if (entry.notShowIn.contains(desktop))
            return false;
    }
    // No current desktop was named, so only an entry that limits itself to certain desktops is
    // left out.
    return entry.onlyShowIn.isEmpty();
}

bool offeredInMenus(const DesktopEntry &entry, const AskerEnvironment &environment)
{
    // The search for the TryExec program touches the file system, so it comes last and runs only
    // for entries that passed the rest.
    return entry.type == QLatin1String("Application") && !entry.hidden && !entry.noDisplay &&
           shownInCurrentDesktop(entry, environment) &&
           (entry.tryExec.isEmpty() || programInPath(entry.tryExec, environment));
}

QList<InstalledEntry> installedEntries(const AskerEnvironment &environment)
{
    QList<InstalledEntry> installed;
    QSet<QString> seen;
    for (const QString &folder : applicationFolders(environment)) {
        QStringList paths;
        for (const std::string &entry :
             walkApplicationFolder(QFile::encodeName(folder).toStdString()).entries)
            paths << folder + u'/' + QFile::decodeName(QByteArray::fromStdString(entry));
        paths.sort(); // the same answer whatever order the folder lists them in
        for (const QString &path : paths) {
            const QString id = entryId(folder, path);
            // Ids can meet within one folder too: "kde-foo.desktop" and "kde/foo.desktop" share
            // one, and the first wins, as '-' sorts before '/'.
            if (seen.contains(id))
                continue;
            // Noted before the file is read, so that one which can't be read still hides its
            // namesakes in later folders. Hidden entries are returned as well; callers have to
            // test for them.
            seen.insert(id);
            if (std::optional<DesktopEntry> entry = readDesktopEntry(path, environment))
                installed.append({id, path, std::move(*entry)});
        }
    }
    return installed;
}

// The menus name an item by its desktop id; one in a subfolder (kde/foo.desktop, id
// kde-foo.desktop) may be named by its file's name, as some menus write it.
MenuItemEntry entryForMenuItem(const QString &uri, const AskerEnvironment &environment)
{
    const QUrl url(uri);
    const QString item = url.fileName();
    if (url.scheme() != QLatin1String("menu") || url.host() != QLatin1String("applications"))
        return {{}, QStringLiteral("%1 is not an item of the applications menu.").arg(uri)};
    if (!item.endsWith(QLatin1String(".desktop")))
        return {{}, QStringLiteral("%1 is a menu, not an application.").arg(uri)};
    // Has to outlive found, which points into it.
    const QList<InstalledEntry> installed = installedEntries(environment);
    const InstalledEntry *found = nullptr;
    for (const InstalledEntry &entry : installed) {
        if (entry.id == item) {
            found = &entry;
            break;
        }
        // A match by file name is only remembered, the first one staying, while the search goes
        // on: an exact id further down still replaces it.
        if (!found && QFileInfo(entry.path).fileName() == item)
            found = &entry;
    }
    // A hidden entry counts as deleted and is answered like a missing one, whereas one with
    // NoDisplay is still found.
    if (!found || found->entry.hidden)
        return {
            {},
            QStringLiteral("The menu item %1 has no desktop entry %2 in the folders of applications (%3).")
                .arg(uri, item, applicationFolders(environment).join(QStringLiteral(", ")))};
    return {found->path, {}};
}
