/*
 * Drives the launcher window with simulated keys and clicks and compares its focus, selection and
 * the events noted by the doubles with what is expected. Each case starts from a new home, new
 * doubles and a reset Cycle; open() then writes the ini, makes the window and waits until it is
 * active, because plain keys go to the application's focused control. Where the selection has to
 * outlive a change of focus, it passes through gMainListIndex in the shared Cycle. The last test
 * makes the windows without showing them and compares their measures under two desktop fonts.
 */
#include "core/Cycle.h"
#include "ui/MAIN.h"

#include "core/Cycle.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "support/Doubles.h"
#include "support/EditorExists.h"
#include "support/TestHome.h"
#include "ui/ADD.h"
#include "ui/CONFIG.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Each item has its own program and directory, so the event of a start tells which item was run:
// "shell Open|/bin/two||/d2|1" can come only from Launch2.
const QByteArray kThreeItems = "[Settings]\nTaskman.exe=top\nLaunch1=One,/bin/one,/d1\n"
                               "Launch2=Two,/bin/two,/d2\nLaunch3=Three,/bin/three,/d3\n";

// The focused control is looked up at each call, so after a Tab has moved the focus the next key
// goes to the new control. This relies on the window being active.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Keys as written ("Tab Down Alt+O"): plain ones to the focused control, those with
// Alt to the window, through its shortcut handling as a real key press goes.
void pressAll(QWidget *window, const QString &keys)
{
    // Each word is parsed by itself and its target chosen only when its turn comes: in "Tab Down
    // Alt+H", Down goes to the list that Tab has just reached, and Alt+H to the window. Skipping
    // empty parts lets a doubled space pass without making a key.
    for (const QString &text : keys.split(u' ', Qt::SkipEmptyParts)) {
        const QKeyCombination key = QKeySequence::fromString(text)[0];
        QTest::keyClick(key.keyboardModifiers() & Qt::AltModifier ? window : QApplication::focusWidget(),
                        key.key(), key.keyboardModifiers());
    }
}

// Closes the next modal dialog with Esc once it is up, noting its title.
void escapeNextModal(QStringList *titles)
{
    // On the heap, since this function returns before the dialog is opened. The caller arms it
    // first and then opens the dialog, whose own event loop keeps the timer firing while the
    // caller is held up. The list of titles must live until the dialog has been closed.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, titles] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            *titles << modal->windowTitle();
            // The timer is released by deleteLater() because this code runs inside its own
            // timeout: deleting it directly would destroy the lambda while it is executing. One
            // call thus closes one dialog, and a second dialog needs a second call.
            QTest::keyClick(modal, Qt::Key_Escape);
            poll->deleteLater();
        }
    });
    poll->start(10);
}

} // namespace

// The members are declared in the order they are made, so that even without cleanup() the window
// would be destroyed first and the Cycle it was given last.
class TestMain : public QObject {
    Q_OBJECT
private:
    // Shared with the window: the tests read the remembered row from its gMainListIndex after the
    // focus has left the list.
    Cycle mCycle;
    std::unique_ptr<TestHome> mHome;
    std::unique_ptr<Doubles> mDoubles;
    std::unique_ptr<frmMain> mWindow;

    // The ini must be written before the window is made, as the window's list is filled from it.
    // The reference returned is good until cleanup() or the next open(), since mWindow keeps the
    // ownership.
    frmMain &open(const QByteArray &ini = kThreeItems)
    {
        mHome->writeIni(ini);
        mWindow = std::make_unique<frmMain>(mCycle);
        mWindow->show();
        // QVERIFY would leave with a bare return, which a function returning a reference cannot
        // do. qFail() marks the test as failed and goes on, so the window is still returned.
        if (!QTest::qWaitForWindowActive(mWindow.get()))
            QTest::qFail("the window did not become active", __FILE__, __LINE__);
        return *mWindow;
    }

    // Which control has the focus, as the design names it.
    QString focusName() const
    {
        // The window's own: offscreen, a window may stay inactive after a modal closes.
        const QWidget *focus = mWindow->focusWidget();
        const frmMain &w = *mWindow;
        // Controls are told apart by their address. With no focus, or with the focus on a control
        // not listed, the result is "?", so a failed comparison shows a readable name instead of
        // stopping on a null pointer.
        for (const auto &[widget, name] : std::initializer_list<std::pair<const QWidget *, const char *>>{
                 {w.cmdTaskMan, "cmdTaskMan"},
                 {w.cmdCancel, "cmdCancel"},
                 {w.lstMainLaunch, "lstMainLaunch"},
                 {w.cmdLaunch, "cmdLaunch"},
                 {w.cmdListSetup, "cmdListSetup"},
                 {w.cmdHelp, "cmdHelp"}})
            if (focus == widget)
                return QString::fromLatin1(name);
        return QStringLiteral("?");
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void opensInButtonsForm();
    void keysFromTheStart_data();
    void keysFromTheStart();
    void tabWalk();
    void aLongListIsReadyForKeysAtOnce();
    void selectionRememberedAcrossTabs();
    void clickInListFromButtonsForm();
    void doubleClickStartsItem();
    void emptyListEnablesLaunchThatDoesNothing();
    void rememberedIndexPastTheEnd();
    void helpKeepsTheSelection();
    void f1ShowsTheFocusedControlsTopic_data();
    void f1ShowsTheFocusedControlsTopic();
    void closingTheWindowEndsTheProgram();
    void accessKeysTakeTheFocusFirst_data();
    void accessKeysTakeTheFocusFirst();
    void configureByItsKeyKeepsTheFocus();
    void isCentredAndLaidOutWithItsIcon();
    void aLargerDesktopFontEnlargesEveryWindow_data();
    void aLargerDesktopFontEnlargesEveryWindow();
};

// Runs before every test function and every data row. Assigning a new Cycle drops the row
// remembered by the case before, which would otherwise be selected when the list takes the focus.
void TestMain::init()
{
    mCycle = Cycle{};
    mHome = std::make_unique<TestHome>();
    mDoubles = std::make_unique<Doubles>();
}

// The window goes first, while the doubles and the home still exist. The item editor is kept by
// frmAdd and not by this object, so it has to be unloaded here; helpKeepsTheSelection() expects to
// start without one.
void TestMain::cleanup()
{
    mWindow.reset();
    frmAdd::unload();
    mDoubles.reset();
    mHome.reset();
}

// At the start the list has its three items but no selection, so Launch is off and Enter belongs
// to the task manager button.
void TestMain::opensInButtonsForm()
{
    frmMain &w = open();
    QCOMPARE(focusName(), QStringLiteral("cmdTaskMan"));
    QVERIFY(!w.cmdLaunch->isEnabled());
    QVERIFY(w.cmdTaskMan->isDefault());
    QCOMPARE(w.listIndex(), -1);
    QCOMPARE(w.launchList().count(), 3);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zanfor"));
}

void TestMain::keysFromTheStart_data()
{
    // Key and modifiers travel as one int, so that a plain key and an Alt combination fit the same
    // column; the test takes them apart again with fromCombined().
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("events");
    // In a shell event the program is the second field and the directory the fourth. The task
    // manager is started without a directory, so that field is empty here. The "end" after it
    // shows that the launcher ends once it has started something.
    QTest::newRow("Enter starts the task manager")
        << int(Qt::Key_Return) << QStringList{"shell Open|top|||1", "end"};
    QTest::newRow("Esc ends") << int(Qt::Key_Escape) << QStringList{"end"};
    QTest::newRow("Alt+T: Task Manager")
        << (Qt::ALT | Qt::Key_T).toCombined() << QStringList{"shell Open|top|||1", "end"};
    QTest::newRow("Alt+C: Cancel") << (Qt::ALT | Qt::Key_C).toCombined() << QStringList{"end"};
    QTest::newRow("Alt+H: Help") << (Qt::ALT | Qt::Key_H).toCombined()
                                 << QStringList{"help ZANFOR.HLP|100|Zanfor Help"};
}

void TestMain::keysFromTheStart()
{
    QFETCH(int, key);
    QFETCH(QStringList, events);
    open();
    const QKeyCombination combination = QKeyCombination::fromCombined(key);
    press(combination.key(), combination.keyboardModifiers());
    // An access key presses its button after a short animation.
    QTRY_COMPARE(mDoubles->events, events);
}

// The list lays out its rows in batches after the window is up; keys pressed at once
// still reach every row, and the row they reach is scrolled into view.
void TestMain::aLongListIsReadyForKeysAtOnce()
{
    // Fills the list to its limit, numbering the items from 1 while the rows count from 0: the
    // item named with maxCount is row maxCount - 1, which End must reach.
    QByteArray ini = "[Settings]\n";
    for (int n = 1; n <= LaunchList::maxCount; ++n)
        ini += "Launch" + QByteArray::number(n) + "=Item " + QByteArray::number(n) + ",/bin/true,/\n";
    frmMain &w = open(ini);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("lstMainLaunch"));
    press(Qt::Key_End);
    QCOMPARE(w.listIndex(), LaunchList::maxCount - 1);
    // A row counts as shown only when its whole rectangle lies within the viewport; one cut off at
    // the edge does not.
    const auto shown = [&w] {
        const QRect row = w.lstMainLaunch->visualRect(w.lstMainLaunch->currentIndex());
        return row.isValid() && w.lstMainLaunch->viewport()->rect().contains(row);
    };
    // The selection is compared at once, but the scrolling is given time, as it may follow only
    // when events are processed.
    QTRY_VERIFY(shown());
    press(Qt::Key_Up);
    QCOMPARE(w.listIndex(), LaunchList::maxCount - 2);
    press(Qt::Key_Home);
    QCOMPARE(w.listIndex(), 0);
    QTRY_VERIFY(shown());
}

void TestMain::tabWalk()
{
    frmMain &w = open();
    // What must hold after each Tab: the focused control, whether Launch is on, and the selected
    // row, with -1 for none.
    struct Stop {
        const char *focus;
        bool launchEnabled;
        int selection;
    };
    // From Task Manager: the list selects item 0; leaving it for Cancel clears it;
    // the disabled Launch is skipped; back in the list the remembered item returns.
    const Stop stops[] = {{"lstMainLaunch", true, 0}, {"cmdCancel", false, -1},  {"cmdListSetup", false, -1},
                          {"cmdHelp", false, -1},     {"cmdTaskMan", false, -1}, {"lstMainLaunch", true, 0}};
    for (const Stop &stop : stops) {
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QString::fromLatin1(stop.focus));
        QCOMPARE(w.cmdLaunch->isEnabled(), stop.launchEnabled);
        QCOMPARE(w.listIndex(), stop.selection);
    }
    // The sixth Tab has brought the focus back to the list, so Enter now presses Launch instead of
    // Task Manager and starts the remembered item 0, /bin/one in /d1.
    QVERIFY(w.cmdLaunch->isDefault());
    press(Qt::Key_Return);
    QCOMPARE(mDoubles->events, (QStringList{"shell Open|/bin/one||/d1|1", "end"}));
}

// Tab selects row 0 and two Downs lead to row 2. Two Tabs go by Cancel to Configure, and two
// Backtabs return the same way; row 2 must then be selected again and still be the number stored.
void TestMain::selectionRememberedAcrossTabs()
{
    frmMain &w = open();
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(w.listIndex(), 2);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("cmdListSetup"));
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("lstMainLaunch"));
    QCOMPARE(w.listIndex(), 2);
    QCOMPARE(mCycle.gMainListIndex, qint16(2));
}

void TestMain::clickInListFromButtonsForm()
{
    frmMain &w = open();
    QListView *list = w.lstMainLaunch;
    // The click is sent to the viewport because that is the widget which receives a list's mouse
    // events, and visualRect() is measured in its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(w.launchList().index(1)).center());
    QCOMPARE(focusName(), QStringLiteral("lstMainLaunch"));
    // The clicked row wins over row 0, which entering the list by Tab would have selected in a new
    // window.
    QCOMPARE(w.listIndex(), 1);
    QVERIFY(w.cmdLaunch->isEnabled());
    // Moving on to Launch by a click must not clear the selection, or /bin/two could not be
    // started.
    QTest::mouseClick(w.cmdLaunch, Qt::LeftButton);
    QCOMPARE(mDoubles->events, (QStringList{"shell Open|/bin/two||/d2|1", "end"}));
}

void TestMain::doubleClickStartsItem()
{
    frmMain &w = open();
    QListView *list = w.lstMainLaunch;
    const QPoint at = list->visualRect(w.launchList().index(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // Only the shell events are compared, and of() gives them without their leading word. The
    // single entry proves that the clicks before and within the double click do not start the item
    // as well.
    QCOMPARE(mDoubles->of("shell"), QStringList{"Open|/bin/three||/d3|1"});
}

// Launch is turned on by the list taking the focus, not by an item being selected. With nothing to
// select, both Enter and a click must therefore leave no event, not even "end", and the window
// must stay open.
void TestMain::emptyListEnablesLaunchThatDoesNothing()
{
    frmMain &w = open("[Settings]\nTaskman.exe=top\n");
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("lstMainLaunch"));
    QVERIFY(w.cmdLaunch->isEnabled());
    QVERIFY(w.cmdLaunch->isDefault());
    press(Qt::Key_Return);
    QTest::mouseClick(w.cmdLaunch, Qt::LeftButton);
    QVERIFY(mDoubles->events.isEmpty());
    QVERIFY(w.isVisible());
}

void TestMain::rememberedIndexPastTheEnd()
{
    frmMain &w = open();
    press(Qt::Key_Tab);
    press(Qt::Key_End);
    press(Qt::Key_Tab);         // stores 2, clears the selection
    w.launchList().removeAt(2); // as a delete in the configuration dialog would
    // The stored row 2 no longer exists, as only rows 0 and 1 are left. Nothing is selected then,
    // rather than the nearest row, and Launch has nothing to start.
    press(Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("lstMainLaunch"));
    QCOMPARE(w.listIndex(), -1);
    QTest::mouseClick(w.cmdLaunch, Qt::LeftButton);
    QVERIFY(mDoubles->events.isEmpty());
}

void TestMain::helpKeepsTheSelection()
{
    frmMain &w = open();
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    // Asked before the click, so that the later check proves it was Help that made the editor.
    QVERIFY(!editorExists());
    QTest::mouseClick(w.cmdHelp, Qt::LeftButton);
    QCOMPARE(mDoubles->events, QStringList{"help ZANFOR.HLP|100|Zanfor Help"});
    // Unlike a Tab to Cancel, a click on Help leaves the buttons and the selected row as they
    // were.
    QCOMPARE(w.listIndex(), 1);
    QVERIFY(w.cmdLaunch->isEnabled());
    // The help component lives on the item editor, which now exists but is not shown.
    QVERIFY(editorExists());
    // form() makes an editor when there is none, so it may be called only after editorExists() has
    // been checked.
    QVERIFY(!frmAdd::form(mCycle).isVisible());
}

void TestMain::f1ShowsTheFocusedControlsTopic_data()
{
    // The number of Tabs from the first focus, on Task Manager, to the control in question. The
    // way is that of tabWalk(), where Launch is passed over.
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("context");
    QTest::newRow("cmdTaskMan") << 0 << 41027;
    QTest::newRow("lstMainLaunch") << 1 << 41020;
    QTest::newRow("cmdCancel") << 2 << 41005;
    QTest::newRow("cmdListSetup") << 3 << 41010;
    QTest::newRow("cmdHelp: contents") << 4 << 0;
}

void TestMain::f1ShowsTheFocusedControlsTopic()
{
    QFETCH(int, tabs);
    QFETCH(int, context);
    open();
    for (int i = 0; i < tabs; ++i)
        press(Qt::Key_Tab);
    press(Qt::Key_F1);
    // Comparing the whole list of events also shows that the Tabs on the way recorded nothing.
    QCOMPARE(mDoubles->events, QStringList{QStringLiteral("help ZANFOR.HLP|%1|Zanfor Help").arg(context)});
}

void TestMain::closingTheWindowEndsTheProgram()
{
    frmMain &w = open();
    w.close();
    QCOMPARE(mDoubles->events, QStringList{"end"});
}

void TestMain::accessKeysTakeTheFocusFirst_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focus");
    // One number serves two checks, as Launch is expected to be on exactly when a row is selected.
    QTest::addColumn<int>("selected"); // -1: none, and Launch is off
    QTest::addColumn<QStringList>("events");
    // Help is not one of the buttons form's buttons: as with a click, the selection stays.
    QTest::newRow("Alt+H after item 2") << "Tab Down Alt+H"
                                        << "cmdHelp" << 1 << QStringList{"help ZANFOR.HLP|100|Zanfor Help"};
    QTest::newRow("Alt+T after item 2") << "Tab Down Alt+T"
                                        << "cmdTaskMan" << -1 << QStringList{"shell Open|top|||1", "end"};
    QTest::newRow("Alt+L: the frame leads to the list, which selects the remembered item")
        << "Tab Down Alt+H Alt+L"
        << "lstMainLaunch" << 1 << QStringList{"help ZANFOR.HLP|100|Zanfor Help"};
    // The first Alt+L enters the list at row 0, Down moves to row 1, and the second Alt+L only
    // moves the focus to Launch: row 1 stays selected and nothing is started.
    QTest::newRow("Alt+L again: Launch, pressing nothing") << "Alt+L Down Alt+L"
                                                           << "cmdLaunch" << 1 << QStringList{};
    // The focus goes from the list to Launch and back to the list. Without a Down in between, row
    // 0 remains selected.
    QTest::newRow("Alt+L from Launch: the list again") << "Alt+L Alt+L Alt+L"
                                                       << "lstMainLaunch" << 0 << QStringList{};
}

void TestMain::accessKeysTakeTheFocusFirst()
{
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    QFETCH(int, selected);
    QFETCH(QStringList, events);
    frmMain &w = open();
    pressAll(&w, keys);
    QCOMPARE(focusName(), focus);
    QCOMPARE(w.listIndex(), selected);
    QCOMPARE(w.cmdLaunch->isEnabled(), selected > -1);
    if (focus == u"lstMainLaunch" || focus == u"cmdLaunch")
        QVERIFY(w.cmdLaunch->isDefault());
    QCOMPARE(mDoubles->events, events);
}

void TestMain::configureByItsKeyKeepsTheFocus()
{
    frmMain &w = open();
    QStringList opened;
    // Must be armed before the key is pressed: the dialog is modal and holds up pressAll() until
    // something closes it.
    escapeNextModal(&opened);
    pressAll(&w, QStringLiteral("Tab Down Alt+O"));
    QCOMPARE(opened, QStringList{"Configure"});
    // As after a click: the buttons form, the selection stored and cleared.
    QTRY_COMPARE(focusName(), QStringLiteral("cmdListSetup"));
    // press() needs an active window to find the focused control, so the window is activated again
    // after each dialog before more keys are sent.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.cmdLaunch->isEnabled());
    QCOMPARE(w.listIndex(), -1);
    QCOMPARE(mCycle.gMainListIndex, 1);
    escapeNextModal(&opened);
    press(Qt::Key_Return);
    // Both calls add to the same list, so two titles mean that Enter on the focused button opened
    // the dialog a second time.
    QCOMPARE(opened, (QStringList{"Configure", "Configure"}));
    QTRY_COMPARE(focusName(), QStringLiteral("cmdListSetup"));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // From Configure the three Tabs go to Help, Task Manager and the list, where the row stored
    // before the first dialog, 1, is selected again.
    pressAll(&w, QStringLiteral("Tab Tab Tab"));
    QCOMPARE(focusName(), QStringLiteral("lstMainLaunch"));
    QCOMPARE(w.listIndex(), 1);
}

void TestMain::isCentredAndLaidOutWithItsIcon()
{
    frmMain &w = open();
    // At 96 DPI a pixel is 15 twips: 3975 / 15 = 265 and 4230 / 15 = 282.
    QCOMPARE(w.size(), QSize(265, 282));                         // 3975 x 4230 twips at 96 DPI
    QCOMPARE(w.cmdLaunch->mapTo(&w, QPoint()), QPoint(24, 208)); // 360, 3120 twips
    const QRect screen = w.screen()->geometry();
    // Centred before it is first shown, when the frame is not known yet: the client
    // area is centred to within the frame's width.
    const QPoint offCentre = w.geometry().center() - screen.center();
    QVERIFY2(qAbs(offCentre.x()) <= 4 && qAbs(offCentre.y()) <= 4,
             qPrintable(QString::number(offCentre.x())));
    // Half the difference on each side: (200 - 100 - 200) / 2 = -50 across and (100 - 151) / 2,
    // cut towards zero, = -25 down. The result may be negative and is not held at the screen's
    // edge.
    QCOMPARE(centredTopLeft(QSize(200, 100), QSize(300, 151)), QPoint(-50, -25)); // larger than the screen
    // The compiled-in icon, drawn: its pixels are not all one colour.
    const QImage icon = w.windowIcon().pixmap(QSize(32, 32)).toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(icon.pixel(16, 16) != icon.pixel(0, 0) || icon.pixel(8, 8) != icon.pixel(0, 0));
}

// The three windows as the user meets them, each made afresh.
using WindowMaker = std::function<std::unique_ptr<QWidget>()>;
// Lets a data column hold a maker, so a row stores how to build its window and the test chooses
// when, and under which font. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(WindowMaker)

void TestMain::aLargerDesktopFontEnlargesEveryWindow_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("launcher") << WindowMaker([] { return std::make_unique<frmMain>(frmMain::Prepared{}); });
    QTest::newRow("configure") << WindowMaker([this] {
        // Static, so that both still exist for as long as the dialog that is returned.
        static Init init;
        static LaunchList list;
        return std::make_unique<frmConfigure>(mCycle, list, init);
    });
    QTest::newRow("item editor") << WindowMaker([this] {
        // Any earlier editor is dropped first, so that form() makes a new one under the font now
        // set. The pointer returned takes over the editor, which is deleted along with it.
        frmAdd::unload();
        frmAdd &editor = frmAdd::form(mCycle);
        std::unique_ptr<QWidget> owned(&editor);
        return owned;
    });
}

// With a 16 pt desktop font every measure grows by 16/9, as the old large-font
// setting grew every twip, and every caption still fits its control.
void TestMain::aLargerDesktopFontEnlargesEveryWindow()
{
    QFETCH(WindowMaker, make);
    const QFont desktop = QApplication::font();
    // Measured before the font is changed; this window is gone again at the end of the statement.
    const QSize usual = make()->size();
    QFont large = desktop;
    large.setPointSizeF(16);
    QApplication::setFont(large);
    const std::unique_ptr<QWidget> window = make();
    // The desktop font is put back before the first check, since a failing check leaves the
    // function at once and would pass the large font on to whatever runs next.
    QApplication::setFont(desktop);
    // The usual measures belong to a 9 pt font. A width of 265, for example, becomes 471.1, so 470
    // to 473 pixels pass.
    const double scale = 16.0 / 9.0;
    QVERIFY2(qAbs(window->width() - usual.width() * scale) <= 2 &&
                 qAbs(window->height() - usual.height() * scale) <= 2,
             qPrintable(QStringLiteral("%1x%2 from %3x%4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(usual.width())
                            .arg(usual.height())));
    // The search also finds children of children, whose geometry is relative to another widget, so
    // only direct children are measured. isVisibleTo() is used because the window is never shown,
    // which would make isVisible() false for them all.
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window.get()) || control->parentWidget() != window.get())
            continue;
        // The design lets the "Launcher" tag's box pass the edge by 15 twips.
        QVERIFY2(window->rect().adjusted(-3, -3, 3, 3).contains(control->geometry()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                .arg(QString::fromLatin1(control->metaObject()->className()))
                                .arg(control->x())
                                .arg(control->y())
                                .arg(control->width())
                                .arg(control->height())
                                .arg(window->width())
                                .arg(window->height())));
        // A check box's box grows with its caption.
        if (auto *box = qobject_cast<QCheckBox *>(control)) {
            QStyleOptionButton option;
            option.initFrom(box);
            const int indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).height();
            // This height hides the outer size of the same name within the block. If the style's
            // usual box is 13 pixels, 13 * 16 / 9 rounds to 23, and at least 22 is asked for.
            const int usual = QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight);
            QVERIFY2(indicator >= qRound(usual * scale) - 1 && indicator <= box->height(),
                     qPrintable(QStringLiteral("%1: box %2 px, usually %3 px, in %4 px")
                                    .arg(box->text())
                                    .arg(indicator)
                                    .arg(usual)
                                    .arg(box->height())));
        }
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QLabel *>(control)) {
            const QString caption = qobject_cast<QAbstractButton *>(control)
                                        ? qobject_cast<QAbstractButton *>(control)->text()
                                        : qobject_cast<QLabel *>(control)->text();
            // The ampersand only marks the access key and is not drawn as such, so it is left out
            // of the width. It is removed from a copy, because the message below shows the caption
            // unchanged.
            const int needed = control->fontMetrics().horizontalAdvance(QString(caption).remove(u'&'));
            QVERIFY2(needed <= control->width(),
                     qPrintable(caption + QStringLiteral(": %1 > %2").arg(needed).arg(control->width())));
        }
    }
}

QTEST_MAIN(TestMain)
#include "tst_main.moc"
