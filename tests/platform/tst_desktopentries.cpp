/*
 * Checks how desktop entries are found, read and chosen, against folder trees made for each case.
 * The tests build a temporary home, system and program folder, describe them in a list of
 * environment variables, and pass that list to the code under test in place of the process's own
 * environment. desktopTaskManager() must then pick the right entry for a desktop,
 * readDesktopEntry() must undo escapes and choose a language, and entryForMenuItem() must turn a
 * menu address into a path or a reason for failure. A user's entry replaces the system's entry of
 * the same name throughout.
 */
#include "platform/desktop/DesktopEntries.h"
#include "platform/desktop/TaskManagerEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Texts = QMap<QString, QString>;

// The tree is built anew for every row and removed with its QTemporaryDir, so no row sees
// another's entries.
class TestDesktopEntries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void taskManagerOfEachDesktop_data();
    void taskManagerOfEachDesktop();
    void readsEscapesAndLanguages_data();
    void readsEscapesAndLanguages();
    void menuItemsResolveToTheirEntries_data();
    void menuItemsResolveToTheirEntries();
};

namespace {

// The task managers as Debian 12 installs them, and htop, which is not one to start
// without a terminal.
const QStringList kAll{QStringLiteral("gnome-system-monitor-kde.desktop"),
                       QStringLiteral("gnome-system-monitor.desktop"),
                       QStringLiteral("htop.desktop"),
                       QStringLiteral("lxtask.desktop"),
                       QStringLiteral("mate-system-monitor.desktop"),
                       QStringLiteral("org.kde.plasma-systemmonitor.desktop"),
                       QStringLiteral("qps.desktop"),
                       QStringLiteral("xfce4-taskmanager.desktop")};
// The programs their TryExec keys name.
const QStringList kPrograms{QStringLiteral("gnome-system-monitor"), QStringLiteral("mate-system-monitor"),
                            QStringLiteral("qps")};

// Makes the folders on the way and replaces a file that is already there. The checks return from
// this helper only: after a failure the test is marked as failed, but its caller runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An asker in fixture: the user's entries in home, the system's in system (copies of
// the fixtures named), programs in bin, the only folder on its PATH.
AskerEnvironment askerIn(const QTemporaryDir &fixture, const QStringList &installed, const Texts &own,
                         const QStringList &programs, const QByteArray &desktop, const QByteArray &lang = "C")
{
    // Below this root, entries lie in home/applications and system/applications, since the
    // applications folder belongs under each data folder the variables name.
    const QString root = fixture.path();
    for (const QString &name : installed) {
        QFile source(QStringLiteral(DESKTOP_FIXTURES "/") + name);
        // A missing fixture stops the whole run; otherwise it would look like an entry that is not
        // installed, which some rows expect.
        if (!source.open(QIODevice::ReadOnly))
            qFatal("no fixture %s", qPrintable(name));
        writeFile(root + QStringLiteral("/system/applications/") + name, source.readAll());
    }
    // The key is the file's name and the value its full text, so a key that equals an installed
    // name puts a user's entry in front of the system's.
    for (auto it = own.begin(); it != own.end(); ++it)
        writeFile(root + QStringLiteral("/home/applications/") + it.key(), it.value().toUtf8());
    // Made even when there are no programs, so PATH names a real folder that is merely empty.
    QDir().mkpath(root + QStringLiteral("/bin"));
    for (const QString &program : programs) {
        const QString path = root + QStringLiteral("/bin/") + program;
        writeFile(path, "#!/bin/sh\n");
        // TryExec asks for an executable file, and writeFile() sets no such permission.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Built from nothing, so the entries, programs and language of the machine running the tests
    // cannot change a result.
    QList<QByteArray> environment{"HOME=" + QFile::encodeName(root),
                                  "XDG_DATA_HOME=" + QFile::encodeName(root + QStringLiteral("/home")),
                                  "XDG_DATA_DIRS=" + QFile::encodeName(root + QStringLiteral("/system")),
                                  "PATH=" + QFile::encodeName(root + QStringLiteral("/bin")), "LANG=" + lang};
    // A null name leaves the variable out, while an empty one would set it to nothing. The rows
    // for no desktop rely on the first.
    if (!desktop.isNull())
        environment << "XDG_CURRENT_DESKTOP=" + desktop;
    return environment;
}

} // namespace

void TestDesktopEntries::taskManagerOfEachDesktop_data()
{
    QTest::addColumn<QByteArray>("desktop"); // null: not set
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<Texts>("own"); // the user's entries
    QTest::addColumn<QStringList>("programs");
    // The first part names the tree, home or system; the test puts the applications folder after
    // it.
    QTest::addColumn<QString>("chosen"); // below applications, "" for none

    const Texts none;
    const QByteArray unset;
    QTest::newRow("GNOME") << QByteArray("GNOME") << kAll << none << kPrograms
                           << "system/gnome-system-monitor.desktop";
    // XDG_CURRENT_DESKTOP is a list separated by colons, so GNOME has to be found in second place
    // too.
    QTest::newRow("Ubuntu's GNOME") << QByteArray("ubuntu:GNOME") << kAll << none << kPrograms
                                    << "system/gnome-system-monitor.desktop";
    // With everything installed, each of these desktops must get its own task manager, not merely
    // the first that may be shown.
    QTest::newRow("KDE Plasma") << QByteArray("KDE") << kAll << none << kPrograms
                                << "system/org.kde.plasma-systemmonitor.desktop";
    QTest::newRow("Xfce") << QByteArray("XFCE") << kAll << none << kPrograms
                          << "system/xfce4-taskmanager.desktop";
    QTest::newRow("LXDE") << QByteArray("LXDE") << kAll << none << kPrograms << "system/lxtask.desktop";
    QTest::newRow("LXQt") << QByteArray("LXQt") << kAll << none << kPrograms << "system/qps.desktop";
    QTest::newRow("MATE") << QByteArray("MATE") << kAll << none << kPrograms
                          << "system/mate-system-monitor.desktop";
    // GNOME's copy for KDE comes earlier by name but is passed over, as it is shown in KDE only.
    QTest::newRow("no desktop: the first shown everywhere")
        << unset << kAll << none << kPrograms << "system/gnome-system-monitor.desktop";
    // With no desktop set and nothing else installed, in this row and the next, the entry has to
    // be recognised as a task manager by its own keys.
    QTest::newRow("Xfce's alone, filed under System and Utility")
        << unset << QStringList{"xfce4-taskmanager.desktop"} << none << kPrograms
        << "system/xfce4-taskmanager.desktop";
    QTest::newRow("Plasma's alone, known by its keywords")
        << unset << QStringList{"org.kde.plasma-systemmonitor.desktop"} << none << kPrograms
        << "system/org.kde.plasma-systemmonitor.desktop";
    // htop comes first by name and must still lose; the next row shows that it is not even a last
    // resort.
    QTest::newRow("htop beside lxtask") << unset << QStringList{"htop.desktop", "lxtask.desktop"} << none
                                        << kPrograms << "system/lxtask.desktop";
    QTest::newRow("htop alone") << QByteArray("LXDE") << QStringList{"htop.desktop"} << none << kPrograms
                                << "";
    // Both files belong to the same program, and the desktop decides between them. The copy is
    // listed second, yet it wins in KDE.
    QTest::newRow("GNOME's in KDE: its copy for KDE")
        << QByteArray("KDE")
        << QStringList{"gnome-system-monitor.desktop", "gnome-system-monitor-kde.desktop"} << none
        << kPrograms << "system/gnome-system-monitor-kde.desktop";
    // The counterpart of the row above: outside KDE the copy gives nothing, even with no other
    // entry to take.
    QTest::newRow("GNOME's copy for KDE elsewhere")
        << QByteArray("GNOME") << QStringList{"gnome-system-monitor-kde.desktop"} << none << kPrograms << "";
    // Its program is on the PATH here, so the desktop alone rules the entry out.
    QTest::newRow("MATE's outside MATE")
        << QByteArray("XFCE") << QStringList{"mate-system-monitor.desktop"} << none << kPrograms << "";
    // GNOME's own program is missing, so its entry drops out. By name htop follows, which needs a
    // terminal, and then lxtask, which is taken. MATE's program is present, but lxtask comes
    // before it.
    QTest::newRow("TryExec not on the PATH: the next")
        << QByteArray("GNOME") << kAll << none << QStringList{"mate-system-monitor", "qps"}
        << "system/lxtask.desktop";
    QTest::newRow("TryExec not on the PATH, alone")
        << QByteArray("LXQt") << QStringList{"qps.desktop"} << none << QStringList{} << "";
    // A plain entry that would be chosen as it stands. It ends in a newline, so a key added by a
    // row below becomes a line of the same group.
    const QString lxtask =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Task Manager\nExec=lxtask\n"
                       "Categories=GTK;System;Monitor;\n");
    // The user's file hides the system's lxtask.desktop completely. The search must go on to
    // Xfce's entry and not fall back to the system's file of the same name.
    QTest::newRow("NoDisplay by the user")
        << QByteArray("LXDE") << QStringList{"lxtask.desktop", "xfce4-taskmanager.desktop"}
        << Texts{{"lxtask.desktop", lxtask + "NoDisplay=true\n"}} << kPrograms
        << "system/xfce4-taskmanager.desktop";
    // Hidden means that the user has deleted the entry, so it has to block the system's one as
    // well.
    QTest::newRow("Hidden by the user")
        << QByteArray("LXDE") << QStringList{"lxtask.desktop", "xfce4-taskmanager.desktop"}
        << Texts{{"lxtask.desktop", lxtask + "Hidden=true\n"}} << kPrograms
        << "system/xfce4-taskmanager.desktop";
    // The same text without a further key wins over the system's file, which shows that the added
    // keys make the difference in the rows above.
    QTest::newRow("the user's own copy")
        << QByteArray("LXDE") << QStringList{"lxtask.desktop"} << Texts{{"lxtask.desktop", lxtask}}
        << kPrograms << "home/lxtask.desktop";
    // The text is lxtask's but the name is that of Xfce's entry: the file's name decides what it
    // replaces. As it is not shown in Xfce, nothing is left.
    QTest::newRow("only for another desktop, by the user")
        << QByteArray("XFCE") << QStringList{"xfce4-taskmanager.desktop"}
        << Texts{{"xfce4-taskmanager.desktop", lxtask + "NotShowIn=XFCE;\n"}} << kPrograms << "";
}

void TestDesktopEntries::taskManagerOfEachDesktop()
{
    QFETCH(QByteArray, desktop);
    QFETCH(QStringList, installed);
    QFETCH(Texts, own);
    QFETCH(QStringList, programs);
    QFETCH(QString, chosen);
    const QTemporaryDir fixture;
    const AskerEnvironment asker = askerIn(fixture, installed, own, programs, desktop);
    // For example, home/lxtask.desktop becomes home/applications/lxtask.desktop below the fixture.
    // An empty column expects an empty path.
    const QString expected = chosen.isEmpty()
                                 ? QString()
                                 : fixture.path() + u'/' + chosen.section(u'/', 0, 0) +
                                       QStringLiteral("/applications/") + chosen.section(u'/', 1);
    QCOMPARE(desktopTaskManager(asker), expected);
}

void TestDesktopEntries::readsEscapesAndLanguages_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("keywords");
    // The file holds single backslashes, as C++ needs each doubled. In a list \; is a plain
    // semicolon and does not separate, so a\;b;c\sd; gives two items, a;b and c d, and the final
    // semicolon adds no empty third.
    QTest::newRow("escapes") << QByteArray("Name=Gone\\sMonitor\\t\\\\ \\n2\\r\nKeywords=a\\;b;c\\sd;\n")
                             << QByteArray("C") << "Gone Monitor\t\\ \n2\r" << QStringList{"a;b", "c d"};
    // An unknown escape such as \x is kept together with its backslash.
    QTest::newRow("not an escape") << QByteArray("Name=C:\\x\n") << QByteArray("C") << "C:\\x"
                                   << QStringList{};
    // de_AT.UTF-8 has no exact match, so the country and encoding are dropped and [de] is used.
    // The name in that language replaces the plain one, while its keywords are added after the
    // plain ones. Escapes count in translated values too.
    QTest::newRow("the asker's language")
        << QByteArray(
               "Name=Task Manager\nName[de]=Task\\sverwaltung\nKeywords=task;\nKeywords[de]=Prozess;\n")
        << QByteArray("de_AT.UTF-8") << "Task verwaltung" << QStringList{"task", "Prozess"};
    // No French name exists, so the plain one is taken and not whichever translation is there.
    QTest::newRow("another language") << QByteArray("Name=Task Manager\nName[de]=Taskmanager\n")
                                      << QByteArray("fr_FR.UTF-8") << "Task Manager" << QStringList{};
}

void TestDesktopEntries::readsEscapesAndLanguages()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, lang);
    QFETCH(QString, name);
    QFETCH(QStringList, keywords);
    const QTemporaryDir fixture;
    const QString path = fixture.path() + QStringLiteral("/gone.desktop");
    writeFile(path, "[Desktop Entry]\nType=Application\n" + lines);
    // LANG is the only variable given, so it alone decides the language.
    const std::optional<DesktopEntry> entry = readDesktopEntry(path, QList<QByteArray>{"LANG=" + lang});
    // Has to come before the dereferences below: it leaves the test if the file could not be read
    // as an entry.
    QVERIFY(entry);
    QCOMPARE(entry->name, name);
    QCOMPARE(entry->keywords, keywords);
}

void TestDesktopEntries::menuItemsResolveToTheirEntries_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("path"); // below the fixture, "" for none
    QTest::addColumn<QString>("failure");
    // System is a submenu, not a folder on disk. Only the last part of the address names the
    // entry.
    QTest::newRow("by its id") << "menu://applications/System/lxtask.desktop"
                               << "system/applications/lxtask.desktop"
                               << "";
    // The test writes gone.desktop into both trees, so this row checks the order in which they are
    // searched.
    QTest::newRow("the user's before the system's") << "menu://applications/System/Monitor/gone.desktop"
                                                    << "home/applications/gone.desktop"
                                                    << "";
    // An entry's id joins its folders with dashes: kde/tool.desktop has the id kde-tool.desktop.
    QTest::newRow("in a subfolder, by its id") << "menu://applications/Utility/kde-tool.desktop"
                                               << "system/applications/kde/tool.desktop"
                                               << "";
    // The same file must also be found by its bare name, which is not its id.
    QTest::newRow("in a subfolder, by its file's name") << "menu://applications/Utility/tool.desktop"
                                                        << "system/applications/kde/tool.desktop"
                                                        << "";
    QTest::newRow("not installed") << "menu://applications/System/absent.desktop"
                                   << ""
                                   << "has no desktop entry absent.desktop in the folders of applications";
    // The system's qps.desktop is there, but the user's copy says Hidden=true, so the answer is
    // the one for an entry that is not installed.
    QTest::newRow("hidden by the user") << "menu://applications/System/qps.desktop"
                                        << ""
                                        << "has no desktop entry qps.desktop";
    // The slash at the end leaves no entry name, which must give a reason of its own and not a
    // search for an empty name.
    QTest::newRow("a menu") << "menu://applications/System/"
                            << ""
                            << "is a menu, not an application.";
    QTest::newRow("another menu") << "menu://settings/x.desktop"
                                  << ""
                                  << "is not an item of the applications menu.";
}

void TestDesktopEntries::menuItemsResolveToTheirEntries()
{
    QFETCH(QString, uri);
    QFETCH(QString, path);
    QFETCH(QString, failure);
    const QTemporaryDir fixture;
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=X\nExec=x\n";
    // The user's qps.desktop hides the installed one, while lxtask.desktop is found in the
    // system's tree only.
    const AskerEnvironment asker =
        askerIn(fixture, {"lxtask.desktop", "qps.desktop"},
                {{"gone.desktop", entry}, {"qps.desktop", entry + "Hidden=true\n"}}, {}, "LXDE");
    writeFile(fixture.path() + QStringLiteral("/system/applications/gone.desktop"), entry);
    // Lies one folder deeper, for the two rows that look for it by id and by file name.
    writeFile(fixture.path() + QStringLiteral("/system/applications/kde/tool.desktop"), entry);
    const MenuItemEntry resolved = entryForMenuItem(uri, asker);
    QCOMPARE(resolved.path, path.isEmpty() ? QString() : fixture.path() + u'/' + path);
    // Every text contains the empty string, so a success needs a comparison of its own to show
    // that no reason was given. The failure rows hold only a part of the message.
    if (failure.isEmpty())
        QCOMPARE(resolved.failure, QString());
    else
        QVERIFY2(resolved.failure.contains(failure), qPrintable(resolved.failure));
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
