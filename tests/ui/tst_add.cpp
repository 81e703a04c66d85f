/*
 * Drives the Add/Change editor through the configuration dialog that opens it, with simulated
 * keys, clicks and drop events, and checks what reaches the launch list, the dialog's own list and
 * the settings file. Each test loads an ini text and opens the dialog with open(), then hands its
 * steps to withEditor(), which runs them while the editor is up. Message boxes, file choices and
 * help calls go to the recorder mDoubles, whose entries are compared afterwards. The editor may be
 * gone once withEditor() returns, so tests copy what they need out of it inside the steps.
 */
#include "ui/ADD.h"

#include "core/Cycle.h"
#include "core/Settings.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "support/ConfigureCase.h"
#include "support/EditorExists.h"
#include "ui/CONFIG.h"
#include "ui/HelpAndFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

// The buttons go by number: in the dialog cmdLLAction 0 is Add and 1 is Change; in the editor
// cmdWhat 0 is OK, 1 Cancel, 2 Browse... and 3 Help. mCycle carries shared state such as
// gEditIndex and gListChanged, which the tests read after the editor has closed.
class TestAdd : public ConfigureCase {
    Q_OBJECT
private:
    // The settings must be loaded before the dialog opens, because the dialog fills its list and
    // picks its selection from them at that moment.
    void open(const QByteArray &ini)
    {
        load(ini);
        openDialog();
    }

    // Presses a configuration dialog button and runs steps in the editor it opens.
    // The editor must be closed by the steps; if it is not, Esc closes it.
    void withEditor(int action, const std::function<void(frmAdd &)> &steps)
    {
        // Stays false if the click returns without the callback having run, in which case the
        // steps checked nothing and the test has to fail.
        bool ran = false;
        // Queued before the click because the click does not return until the editor closes; the
        // callback then runs from the editor's own event loop. It captures locals by reference, so
        // it has to run while this function is still on the stack.
        QTimer::singleShot(0, this, [&] {
            frmAdd &editor = frmAdd::form(mCycle);
            if (!QTest::qWaitForWindowExposed(&editor))
                QTest::qFail("editor not shown", __FILE__, __LINE__);
            ran = true;
            steps(editor);
            // The steps may have closed or even destroyed the editor, so editorExists() is asked
            // before form() is called again, and the reference taken above is not used any more.
            if (editorExists() && frmAdd::form(mCycle).isVisible())
                QTest::keyClick(&frmAdd::form(mCycle), Qt::Key_Escape);
        });
        QTest::mouseClick(mDialog->cmdLLAction[action], Qt::LeftButton);
        // QVERIFY returns only from this function: after a failure here, or in a steps lambda, the
        // calling test still goes on to its own comparisons.
        QVERIFY(ran);
    }

    QStringList launchFields() const
    {
        QStringList all;
        for (int i = 0; i < mList->count(); ++i)
            all << formatLaunchValue(mList->at(i));
        return all;
    }

    // Reads what the user sees, the display text of column 0 in the view's model. Compared next to
    // launchFields(), it shows whether view and store stayed in step.
    QStringList dialogList() const
    {
        const QAbstractItemModel *shown = mDialog->lstLaunchList->model();
        QStringList rows;
        for (int row = 0; row < shown->rowCount(); ++row)
            rows << shown->index(row, 0).data().toString();
        return rows;
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void commitChecksFields_data();
    void commitChecksFields();
    void addToEmptyList();
    void changeMovesItemToTheEnd();
    void eachUseStartsFromTheLayout();
    void enterIsOkAndEscIsCancel();
    void browse_data();
    void browse();
    void browseByItsKeyKeepsTheFocus();
    void desktopEntryMakesTheItem_data();
    void desktopEntryMakesTheItem();
    void menuItemDropTakesItsEntry_data();
    void menuItemDropTakesItsEntry();
    void droppedFileGivesItsPath_data();
    void droppedFileGivesItsPath();
    void workingDirectoryRefill_data();
    void workingDirectoryRefill();
    void helpAndF1();
    void fullListTakesNoMoreItems();
};

void TestAdd::init() { setUpCase(); }

void TestAdd::cleanup() { tearDownCase(); }

// The rows also fix the order of the checks: description first, for emptiness and comma, then
// path, then directory, with only the first complaint shown.
void TestAdd::commitChecksFields_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<int>("focusField");  // 0..2
    const QString desc = "You must specify an item description.\r\n\r\nExample: Control Panel";
    const QString path = "You must specify a path and filename.\r\n\r\nExample: /usr/bin/xterm";
    // The example is the home folder of whoever runs the editor: the test's own.
    const QString dir = "You must specify the program's working directory.\r\n\r\nExample: $HOME";
    QTest::newRow("all empty: only the description") << ""
                                                     << ""
                                                     << "" << desc << 0;
    QTest::newRow("empty path") << "A"
                                << ""
                                << "/d" << path << 1;
    QTest::newRow("empty directory") << "A"
                                     << "/bin/a"
                                     << "" << dir << 2;
    QTest::newRow("comma in description") << "A,B"
                                          << ""
                                          << ""
                                          << "The item description can't contain a comma." << 0;
    QTest::newRow("comma in path") << "A"
                                   << "/bin/a,b"
                                   << ""
                                   << "The path and filename can't contain a comma." << 1;
    QTest::newRow("empty path before directory comma") << "A"
                                                       << ""
                                                       << "/d,e" << path << 1;
    // The directory is the last field of the stored line, so its comma cannot be mistaken for a
    // separator: A,/bin/a,/d,e still has the description and the path before the first two commas.
    QTest::newRow("comma in directory is fine") << "A"
                                                << "/bin/a"
                                                << "/d,e"
                                                << "" << 0;
    QTest::newRow("blank description stored as typed") << "   "
                                                       << "/bin/a"
                                                       << "/d"
                                                       << "" << 0;
}

void TestAdd::commitChecksFields()
{
    QFETCH(QString, description);
    QFETCH(QString, program);
    QFETCH(QString, directory);
    QFETCH(QString, message);
    // The placeholder is filled in here because QtTest runs the data function before init(), and
    // the message has to name the home folder in force while this row runs.
    message.replace(QStringLiteral("$HOME"), QDir::homePath());
    QFETCH(int, focusField);
    open("[Settings]\nLaunch1=One,/bin/one,/d1\n");
    // Filled inside the steps, since the focus can only be asked for while the editor is still
    // open; null stands for a wrong focus or a closed editor.
    QWidget *focusAfter = nullptr;
    withEditor(0, [&](frmAdd &editor) {
        editor.txtDesc->setText(description);
        editor.txtFilename->setText(program);
        editor.txtDir->setText(directory);
        QTest::mouseClick(editor.cmdWhat[0], Qt::LeftButton);
        if (editorExists() && editor.isVisible()) {
            const std::array<QLineEdit *, 3> fields{editor.txtDesc, editor.txtFilename, editor.txtDir};
            focusAfter = QApplication::focusWidget() == fields[focusField] ? fields[focusField] : nullptr;
        }
    });
    if (message.isEmpty()) {
        QVERIFY(mDoubles->of("box").isEmpty());
        QCOMPARE(launchFields(),
                 (QStringList{"One,/bin/one,/d1", description + ',' + program + ',' + directory}));
        QCOMPARE(dialogList(), (QStringList{"One", description}));
        QCOMPARE(mCycle.gListChanged, kTrue);
    } else {
        // A recorded box reads text|number|title, and comparing the whole list also proves that
        // just one box came up.
        QCOMPARE(mDoubles->of("box"), QStringList{message + "|16|Zanfor 1.0"});
        QVERIFY2(focusAfter, "focus is not in the reported box");
        QCOMPARE(launchFields(), QStringList{"One,/bin/one,/d1"});
        QCOMPARE(dialogList(), QStringList{"One"});
        QCOMPARE(mCycle.gListChanged, kFalse);
    }
}

void TestAdd::addToEmptyList()
{
    open("[Settings]\n");
    // The whole item is entered by keyboard. The later texts go to whichever widget Tab has
    // focused, so a wrong tab order would put them in the wrong fields of the stored line.
    withEditor(0, [](frmAdd &editor) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Add"));
        QCOMPARE(QApplication::focusWidget(), editor.txtDesc);
        QTest::keyClicks(editor.txtDesc, "Files");
        QTest::keyClick(editor.txtDesc, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "/usr/bin/pcmanfm");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "/home");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(launchFields(), QStringList{"Files,/usr/bin/pcmanfm,/home"});
    QCOMPARE(dialogList(), QStringList{"Files"});
    QVERIFY(!editorExists() || !frmAdd::form(mCycle).isVisible());
}

void TestAdd::changeMovesItemToTheEnd()
{
    open("[Settings]\nLaunch1=One,/bin/one,/d1\nLaunch2=Two,/bin/two,/d2\nLaunch3=Three,/bin/three,/d3\n");
    QCOMPARE(mDialog->listIndex(), 0);
    withEditor(1, [](frmAdd &editor) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Change"));
        QCOMPARE(editor.txtDesc->text(), QStringLiteral("One"));
        QCOMPARE(editor.txtFilename->text(), QStringLiteral("/bin/one"));
        QCOMPARE(editor.txtDir->text(), QStringLiteral("/d1"));
        editor.txtDesc->setText("One changed");
        QTest::mouseClick(editor.cmdWhat[0], Qt::LeftButton);
    });
    // Change takes the old item out and appends the new one: One, Two, Three becomes Two, Three,
    // One changed.
    QCOMPARE(launchFields(),
             (QStringList{"Two,/bin/two,/d2", "Three,/bin/three,/d3", "One changed,/bin/one,/d1"}));
    QCOMPARE(dialogList(), (QStringList{"Two", "Three", "One changed"}));
    // After OK the index is back at -1, so it no longer points at a position that now holds
    // another item.
    QCOMPARE(mCycle.gEditIndex, qint16(-1));
    QCOMPARE(mDialog->cmdLLAction[1]->isEnabled(), mDialog->listIndex() > -1);

    QTest::mouseClick(mDialog->cmdChoice[0], Qt::LeftButton);
    QCOMPARE(mHome->readIni(),
             QByteArray("[Settings]\nLaunch1=Two,/bin/two,/d2\nLaunch2=Three,/bin/three,/d3\n"
                        "Launch3=One changed,/bin/one,/d1\n"));
}

void TestAdd::eachUseStartsFromTheLayout()
{
    open("[Settings]\nLaunch1=One,/bin/one,/d1\n");
    // A help press elsewhere creates the editor hidden, before any Add.
    ShowHelpTopic(mCycle, 100);
    QVERIFY(editorExists());
    QVERIFY(!frmAdd::form(mCycle).isVisible());
    withEditor(1, [](frmAdd &editor) { QTest::mouseClick(editor.cmdWhat[1], Qt::LeftButton); });
    QCOMPARE(mCycle.gEditIndex, qint16(0)); // Cancel leaves it
    QCOMPARE(launchFields(), QStringList{"One,/bin/one,/d1"});
    withEditor(0, [](frmAdd &editor) {
        // gEditIndex was still 0 when Add was pressed, and the boxes had last been filled from
        // One; neither may show in a new item.
        QCOMPARE(editor.windowTitle(), QStringLiteral("Add"));
        QCOMPARE(editor.txtDesc->text(), QString());
        QCOMPARE(editor.txtFilename->text(), QString());
        QCOMPARE(editor.txtDir->text(), QString());
        QCOMPARE(editor.mCtrlDown, kFalse);
    });
}

void TestAdd::enterIsOkAndEscIsCancel()
{
    open("[Settings]\nLaunch1=One,/bin/one,/d1\n");
    withEditor(1, [](frmAdd &editor) {
        editor.txtDir->setFocus();
        editor.txtDir->setText("/elsewhere");
        QTest::keyClick(editor.txtDir, Qt::Key_Escape);
    });
    QCOMPARE(launchFields(), QStringList{"One,/bin/one,/d1"});
    withEditor(1, [](frmAdd &editor) {
        editor.txtFilename->setFocus();
        editor.txtDir->setText("/elsewhere");
        // Key_Enter is the keypad key; addToEmptyList() covers Key_Return. It is pressed in the
        // path box to show that OK does not depend on the last box having the focus.
        QTest::keyClick(editor.txtFilename, Qt::Key_Enter);
    });
    QCOMPARE(launchFields(), QStringList{"One,/bin/one,/elsewhere"});
}

void TestAdd::browse_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("cancelled") << false;
    QTest::newRow("file chosen") << true;
}

void TestAdd::browse()
{
    QFETCH(bool, choose);
    open("[Settings]\nLaunch1=One,/bin/one,/d1\n");
    // Without a chosenFile the file dialog double answers as if the user had cancelled.
    if (choose)
        mDoubles->chosenFile = QStringLiteral("/usr/bin/xterm");
    QStringList fields;
    withEditor(1, [&](frmAdd &editor) {
        QTest::mouseClick(editor.cmdWhat[2], Qt::LeftButton);
        fields << editor.txtDesc->text() << editor.txtFilename->text() << editor.txtDir->text();
    });
    QCOMPARE(mDoubles->of("file"), QStringList{"All Files (*.*)|*.*"});
    QCOMPARE(fields, (QStringList{"One", choose ? "/usr/bin/xterm" : "/bin/one", "/d1"}));
    QVERIFY(mDoubles->of("box").isEmpty());
}

// Enter after a cancelled browse browses again: the focus is on Browse..., not in a box.
void TestAdd::browseByItsKeyKeepsTheFocus()
{
    open("[Settings]\nLaunch1=One,/bin/one,/d1\n");
    bool stillOpen = false;
    QString focus;
    withEditor(0, [&](frmAdd &editor) {
        // Alt+B presses Browse... through its access key. No chosenFile is set, so that browse is
        // cancelled and the editor stays.
        QTest::keyClick(&editor, Qt::Key_B, Qt::AltModifier);
        focus = editor.focusWidget() ? editor.focusWidget()->objectName() : QString();
        const bool onBrowse = editor.focusWidget() == editor.cmdWhat[2];
        QTest::keyClick(editor.focusWidget(), Qt::Key_Return);
        stillOpen = onBrowse && editorExists() && editor.isVisible();
    });
    // One browse came from Alt+B and the second from Return, which therefore pressed Browse... and
    // not OK.
    QCOMPARE(mDoubles->of("file").size(), 2);
    QVERIFY(stillOpen);
    QCOMPARE(mList->count(), 1);
}

// Picked with Browse... or dropped anywhere on the editor, an installed application's
// desktop entry is the program, and its name the description where there is none.
void TestAdd::desktopEntryMakesTheItem_data()
{
    QTest::addColumn<QString>("how"); // browse, or the box it is dropped on
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("after");
    QTest::newRow("browse, no description") << "browse"
                                            << "" << QByteArray("C") << "System Monitor";
    QTest::newRow("browse, a description kept") << "browse"
                                                << "Mine" << QByteArray("C") << "Mine";
    // The entry has no Name[de_AT], so the lookup falls back from de_AT to Name[de].
    QTest::newRow("in the user's language") << "browse"
                                            << "" << QByteArray("de_AT.UTF-8") << "Systemüberwachung";
    QTest::newRow("dropped on the path") << "path"
                                         << "" << QByteArray("C") << "System Monitor";
    QTest::newRow("dropped on the directory") << "directory"
                                              << "" << QByteArray("C") << "System Monitor";
    QTest::newRow("dropped on the description") << "description"
                                                << "" << QByteArray("C") << "System Monitor";
}

void TestAdd::desktopEntryMakesTheItem()
{
    QFETCH(QString, how);
    QFETCH(QString, description);
    QFETCH(QByteArray, locale);
    QFETCH(QString, after);
    const QTemporaryDir folder;
    const QString entry = folder.path() + QStringLiteral("/monitor.desktop");
    QFile file(entry);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The \s in the name is the entry format's escape for a space. The second group has a Name of
    // its own, which must not replace the one in [Desktop Entry].
    file.write("[Desktop Entry]\nType=Application\nName=System\\sMonitor\nName[de]=Systemüberwachung\n"
               "Exec=monitor\n[Desktop Action New]\nName=New Window\n");
    file.close();
    qputenv("LC_ALL", locale);
    open("[Settings]\nLaunch1=One,/bin/one,/d1\n");
    if (how == u"browse")
        mDoubles->chosenFile = entry;
    QStringList fields;
    withEditor(1, [&](frmAdd &editor) {
        editor.txtDesc->setText(description);
        if (how == u"browse") {
            QTest::mouseClick(editor.cmdWhat[2], Qt::LeftButton);
        } else {
            QLineEdit *target = how == u"path"        ? editor.txtFilename
                                : how == u"directory" ? editor.txtDir
                                                      : editor.txtDesc;
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(entry)});
            const QPoint at = target->rect().center();
            // The events are sent straight to the box, so no window system drag is needed. Enter
            // comes first as in a real drag, and the mime data outlives both events.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
        }
        fields << editor.txtDesc->text() << editor.txtFilename->text() << editor.txtDir->text();
    });
    // Cleared before the comparison, because a failing QCOMPARE returns at once and would leave
    // the locale set for the tests that follow.
    qunsetenv("LC_ALL");
    // The path becomes the entry file itself, not its Exec command, and the directory stays /d1
    // even when the drop was on that box.
    QCOMPARE(fields, (QStringList{after, entry, "/d1"}));
}

// pcmanfm's Applications view drops an item of the menu as menu://applications/...:
// it is the desktop entry of that id, or the user is told why there is none.
void TestAdd::menuItemDropTakesItsEntry_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("program"); // below the fixture; "" for the one before
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message"); // "" for none
    // The id is the last part of the URI; the menu folder System does not appear in the file's
    // path.
    QTest::newRow("an installed entry") << "menu://applications/System/monitor.desktop"
                                        << "applications/monitor.desktop"
                                        << "Gone Monitor"
                                        << "";
    // A dash in a desktop file id can stand for a subfolder, so lxde-tasks.desktop is found as
    // lxde/tasks.desktop.
    QTest::newRow("in a subfolder") << "menu://applications/System/lxde-tasks.desktop"
                                    << "applications/lxde/tasks.desktop"
                                    << "Tasks"
                                    << "";
    QTest::newRow("not installed")
        << "menu://applications/System/absent.desktop"
        << ""
        << ""
        << "The menu item menu://applications/System/absent.desktop has no desktop entry absent.desktop";
    // The URI ends in a slash, so there is no id to look up, and the message says so instead of
    // naming an entry.
    QTest::newRow("a menu") << "menu://applications/System/"
                            << ""
                            << ""
                            << "menu://applications/System/ is a menu, not an application.";
}

void TestAdd::menuItemDropTakesItsEntry()
{
    QFETCH(QString, uri);
    QFETCH(QString, program);
    QFETCH(QString, description);
    QFETCH(QString, message);
    const QTemporaryDir folder;
    // Creates the folder as well, since lxde/ does not exist yet. The file is closed when the
    // lambda ends, so the entry is complete before the editor looks for it.
    const auto write = [&](const QString &path, const QByteArray &name) {
        QDir().mkpath(QFileInfo(folder.path() + u'/' + path).path());
        QFile file(folder.path() + u'/' + path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=monitor\n");
    };
    write(QStringLiteral("applications/monitor.desktop"), "Gone\\sMonitor");
    write(QStringLiteral("applications/lxde/tasks.desktop"), "Tasks");
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
    // Points the system folders at a folder that is not created, so only the two entries written
    // above can be found, whatever is installed on the machine.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(folder.path() + QStringLiteral("/none")));
    // The item has no description, so the entry's name is free to fill it; in the rows with a
    // message it stays empty.
    open("[Settings]\nLaunch1=,/bin/one,/d1\n");
    QStringList fields;
    withEditor(1, [&](frmAdd &editor) {
        QMimeData data;
        data.setUrls({QUrl(uri)});
        const QPoint at = editor.txtDir->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.txtDir, &enter);
        // Accepted in every row, also for a menu or an absent entry: the URI is judged at the
        // drop, where the user can be told.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.txtDir, &drop);
        fields << editor.txtDesc->text() << editor.txtFilename->text() << editor.txtDir->text();
    });
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    // An empty program column means that the path from the ini is expected to stay.
    const QString path = program.isEmpty() ? QStringLiteral("/bin/one") : folder.path() + u'/' + program;
    QCOMPARE(fields, (QStringList{description, path, "/d1"}));
    const QStringList boxes = mDoubles->of("box");
    if (message.isEmpty()) {
        QCOMPARE(boxes, QStringList());
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.constFirst().startsWith(message), qPrintable(boxes.constFirst()));
        QVERIFY2(boxes.constFirst().endsWith(u"|48|Zanfor 1.0"), qPrintable(boxes.constFirst()));
    }
}

void TestAdd::droppedFileGivesItsPath_data()
{
    QTest::addColumn<int>("box"); // 1: Path & Filename, 2: Working Directory
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("after");
    QTest::newRow("a file on the path")
        << 1 << QList<QUrl>{QUrl("file:///usr/bin/xterm")} << "/usr/bin/xterm";
    QTest::newRow("a folder on the directory")
        << 2 << QList<QUrl>{QUrl("file:///home/ada/My%20Files")} << "/home/ada/My Files";
    QTest::newRow("not a local file") << 1 << QList<QUrl>{QUrl("https://example.org/x")} << "/bin/one";
    QTest::newRow("two files") << 1 << QList<QUrl>{QUrl("file:///a"), QUrl("file:///b")} << "/bin/one";
}

void TestAdd::droppedFileGivesItsPath()
{
    QFETCH(int, box);
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, after);
    open("[Settings]\nLaunch1=One,/bin/one,/bin\n");
    QString text;
    withEditor(1, [&](frmAdd &editor) {
        QLineEdit *target = box == 1 ? editor.txtFilename : editor.txtDir;
        QMimeData data;
        data.setUrls(urls);
        // A line edit takes dropped text by itself, so without this the rows that expect no change
        // would not prove that the URL text is kept out too.
        data.setText(urls.constFirst().toString()); // as file managers also offer it
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QCOMPARE(enter.isAccepted(), urls.size() == 1 && urls.constFirst().isLocalFile());
        // Sent even after a refused enter, so the box has to leave its text alone on the drop too.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        text = target->text();
    });
    const QString before = box == 1 ? QStringLiteral("/bin/one") : QStringLiteral("/bin");
    // The value /bin/one in the after column stands for no change; for box 2 the unchanged text is
    // /bin.
    QCOMPARE(text, after == u"/bin/one" && box == 2 ? before : after);
}

void TestAdd::workingDirectoryRefill_data()
{
    QTest::addColumn<bool>("withCtrl");
    QTest::newRow("Backspace to empty stays empty") << false;
    QTest::newRow("Ctrl+A, Ctrl+X refills") << true;
}

void TestAdd::workingDirectoryRefill()
{
    QFETCH(bool, withCtrl);
    open("[Settings]\nLaunch1=One,/bin/one,/d1\n");
    QString after;
    // Filled by the configuration dialog as it opens the editor: no refill then.
    withEditor(1, [&](frmAdd &editor) {
        QCOMPARE(editor.txtDir->text(), QStringLiteral("/d1"));
        editor.txtDir->setFocus();
        if (withCtrl) {
            QTest::keyClick(editor.txtDir, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor.txtDir, Qt::Key_X, Qt::ControlModifier);
        } else {
            QTest::keyClick(editor.txtDir, Qt::Key_End);
            // /d1 has three characters, so three Backspaces empty the box one character at a time,
            // with no Ctrl held.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(editor.txtDir, Qt::Key_Backspace);
        }
        after = editor.txtDir->text();
    });
    // Both ways empty the box, but only the one with Ctrl brings gWinDir into it.
    QCOMPARE(after, withCtrl ? mCycle.gWinDir : QString());
    // Without this, an empty gWinDir would make the refill row look the same as the other one.
    QVERIFY(!mCycle.gWinDir.isEmpty());
}

void TestAdd::helpAndF1()
{
    open("[Settings]\n");
    withEditor(0, [](frmAdd &editor) {
        editor.txtDesc->setText("kept");
        QTest::mouseClick(editor.cmdWhat[3], Qt::LeftButton);
        QCOMPARE(editor.txtDesc->text(), QStringLiteral("kept"));
        QVERIFY(editor.isVisible());
        editor.txtFilename->setFocus();
        QTest::keyClick(editor.txtFilename, Qt::Key_F1);
    });
    QCOMPARE(mDoubles->of("help"),
             (QStringList{"ZANFOR.HLP|300|Zanfor Help", "ZANFOR.HLP|41017|Zanfor Help"}));
}

void TestAdd::fullListTakesNoMoreItems()
{
    QByteArray ini = "[Settings]\n";
    for (int n = 1; n <= LaunchList::maxCount; ++n)
        ini += "Launch" + QByteArray::number(n) + "=Item,/bin/p,/d\n";
    open(ini);
    QCOMPARE(mList->count(), LaunchList::maxCount);
    withEditor(0, [](frmAdd &editor) {
        editor.txtDesc->setText("One more");
        editor.txtFilename->setText("/bin/x");
        editor.txtDir->setText("/d");
        QTest::mouseClick(editor.cmdWhat[0], Qt::LeftButton);
        // The refusal leaves the editor open, so here it is withEditor() that closes it with Esc.
        QVERIFY(editor.isVisible());
    });
    QCOMPARE(mDoubles->of("box"),
             QStringList{"The launch list is full: it holds at most 32767 items.|16|Zanfor 1.0"});
    QCOMPARE(mList->count(), LaunchList::maxCount);
    QCOMPARE(mCycle.gListChanged, kFalse);
    // A change of a full list still works: it removes before it appends.
    withEditor(1, [](frmAdd &editor) { QTest::mouseClick(editor.cmdWhat[0], Qt::LeftButton); });
    // The count goes from 32767 to 32766 and back, so the limit is not met on the way.
    QCOMPARE(mList->count(), LaunchList::maxCount);
    QCOMPARE(mCycle.gListChanged, kTrue);
}

QTEST_MAIN(TestAdd)
#include "tst_add.moc"
