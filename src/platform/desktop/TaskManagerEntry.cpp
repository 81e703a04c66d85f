#include "platform/desktop/TaskManagerEntry.h"

#include "platform/desktop/DesktopEntries.h"

#include <QHash>

namespace {

// Each desktop's task manager by its desktop id, as Debian installs them; the first
// of these desktops in $XDG_CURRENT_DESKTOP chooses.
const QHash<QString, QStringList> &desktopsOwn()
{
    static const QHash<QString, QStringList> own{
        {QStringLiteral("gnome"),
         {QStringLiteral("gnome-system-monitor.desktop"), QStringLiteral("org.gnome.SystemMonitor.desktop")}},
        {QStringLiteral("kde"),
         {QStringLiteral("org.kde.plasma-systemmonitor.desktop"),
          QStringLiteral("org.kde.ksysguard.desktop")}},
        {QStringLiteral("xfce"),
         {QStringLiteral("xfce4-taskmanager.desktop"), QStringLiteral("org.xfce.taskmanager.desktop")}},
        {QStringLiteral("lxde"), {QStringLiteral("lxtask.desktop")}},
        {QStringLiteral("lxqt"), {QStringLiteral("qps.desktop")}},
        {QStringLiteral("mate"), {QStringLiteral("mate-system-monitor.desktop")}},
    };
    return own;
}

// Xfce's and LXQt's are filed under System alone; Plasma's says what it is in its
// keywords; the names are English in the untranslated keys.
bool managesTasks(const DesktopEntry &entry)
{
    if (!entry.categories.contains(QLatin1String("System")))
        return false;
    if (entry.categories.contains(QLatin1String("Monitor")))
        return true;
    const auto has = [&](const char *word) {
        return entry.keywords.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    if ((has("task") || has("process")) && has("manager"))
        return true;
    for (const QString &name : {entry.untranslatedName, entry.untranslatedGenericName})
        if (name.contains(QLatin1String("task manager"), Qt::CaseInsensitive) ||
            name.contains(QLatin1String("process manager"), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString desktopTaskManager(const AskerEnvironment &environment)
{
    QStringList own;
    for (const QString &desktop : currentDesktops(environment))
        own << desktopsOwn().value(desktop.toLower());
    const QList<InstalledEntry> installed = installedEntries(environment);
    const InstalledEntry *best = nullptr;
    qsizetype bestRank = -1; // the place in own; own.size(): not the desktop's own
    for (const InstalledEntry &candidate : installed) {
        const DesktopEntry &entry = candidate.entry;
        if (entry.terminal || !managesTasks(entry) || !offeredInMenus(entry, environment))
            continue;
        qsizetype rank = own.indexOf(candidate.id);
        if (rank < 0)
            rank = own.size();
        if (!best || rank < bestRank) {
            best = &candidate;
            bestRank = rank;
        }
    }
    return best ? best->path : QString();
}
