/*
 * Checks how the Configure dialog selects, deletes, saves and lays out its controls, by clicking
 * and typing into the dialog itself. A test loads its settings, may set mCycle.gMainListIndex, and
 * then calls open(), since the dialog takes its starting state as it opens. Message boxes and help
 * calls are recorded by mDoubles, which also supplies the answer to a question, so that answer has
 * to be set before the click. Results are read from the list in memory, the dialog's view, the
 * flags in mCycle and the ini file.
 */
#include "ui/CONFIG.h"

#include "core/Cycle.h"
#include "core/Settings.h"
#include "platform/base/MsgBox.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "support/ConfigureCase.h"
#include "support/EditorExists.h"
#include "ui/ADD.h"

#include <sys/stat.h>

#include <QDir>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>

namespace {

// Items are numbered from 1 in their text but from 0 in the list, so list index 3 is Item 4.
// Deletes are confirmed here, since -1 opens the check box checked.
QByteArray fiveItems()
{
    QByteArray ini = "[Settings]\nConfirmDeletes=-1\n";
    for (int n = 1; n <= 5; ++n)
        ini += QStringLiteral("Launch%1=Item %1,/bin/p%1,/d\n").arg(n).toUtf8();
    return ini;
}

} // namespace

class TestConfig : public ConfigureCase {
    Q_OBJECT
private:
    // Loading is left to the test, so that it can set state between the load and the opening, or
    // open the dialog a second time on the same state.
    frmConfigure &open() { return openDialog(); }

    // Change and Delete depend on the same thing, a selection, so they must agree; qFail() records
    // a mismatch, but the state of Change is still returned.
    bool changeAndDeleteEnabled() const
    {
        const bool change = mDialog->cmdLLAction[1]->isEnabled();
        if (change != mDialog->cmdLLAction[2]->isEnabled())
            QTest::qFail("Change and Delete disagree", __FILE__, __LINE__);
        return change;
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void selectionAtLoad_data();
    void selectionAtLoad();
    void deleteSelects_data();
    void deleteSelects();
    void theEditorIsADialogOfConfigure();
    void firstKeySelectsInAListFilledByAdd_data();
    void firstKeySelectsInAListFilledByAdd();
    void confirmDeletesSwitchedInTheSameOpening();
    void okSavesWhatChanged_data();
    void okSavesWhatChanged();
    void okEscAndEnterSaveAlike_data();
    void okEscAndEnterSaveAlike();
    void closingWithoutOkKeepsChangesInMemory();
    void accessKeysTakeTheFocusFirst_data();
    void accessKeysTakeTheFocusFirst();
    void controlsAreWhereTheLayoutPutsThem();
    void failedSaveIsReportedAndDialogStays();
    void okAfterAFailedReadWritesNothing();
    void helpLeavesDialogAsItWas();
};

void TestConfig::init() { setUpCase(); }

void TestConfig::cleanup() { tearDownCase(); }

void TestConfig::selectionAtLoad_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("mainListIndex");
    QTest::addColumn<int>("selected");
    QTest::newRow("first opening selects item 0") << fiveItems() << 0 << 0;
    QTest::newRow("remembered item") << fiveItems() << 3 << 3;
    QTest::newRow("no remembered item") << fiveItems() << -1 << -1;
    // Five items have the indexes 0 to 4, so 5 lies just past the end and gives no selection
    // rather than the last item.
    QTest::newRow("past the end") << fiveItems() << 5 << -1;
    QTest::newRow("empty list") << QByteArray("[Settings]\n") << 0 << -1;
}

void TestConfig::selectionAtLoad()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, mainListIndex);
    QFETCH(int, selected);
    load(ini);
    // Has to come before open(), as the dialog picks its selection from this index while opening.
    mCycle.gMainListIndex = qint16(mainListIndex);
    frmConfigure &d = open();
    QCOMPARE(d.listIndex(), selected);
    QCOMPARE(changeAndDeleteEnabled(), selected > -1);
    QVERIFY(d.cmdLLAction[0]->isEnabled());
    QCOMPARE(QApplication::focusWidget(), d.lstLaunchList);
    QCOMPARE(d.windowTitle(), QStringLiteral("Configure"));
}

void TestConfig::deleteSelects_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("selectedAfter");
    // Answer 6 deletes and 7 keeps. Deleting index 2 of 5 moves Item 4 into index 2, which stays
    // selected.
    QTest::newRow("middle: the entry that took its place") << 5 << 2 << 6 << 2;
    // Index 4 no longer exists among the remaining 0 to 3, so the selection steps back to 3.
    QTest::newRow("last: the new last entry") << 5 << 4 << 6 << 3;
    QTest::newRow("only entry: nothing") << 1 << 0 << 6 << -1;
    QTest::newRow("answer No: nothing changes") << 5 << 2 << 7 << 2;
}

void TestConfig::deleteSelects()
{
    QFETCH(int, items);
    QFETCH(int, index);
    QFETCH(int, answer);
    QFETCH(int, selectedAfter);
    // There is no ConfirmDeletes line, and the question expected below shows that a missing one
    // means asking.
    QByteArray ini = "[Settings]\n";
    for (int n = 1; n <= items; ++n)
        ini += QStringLiteral("Launch%1=Item %1,/bin/p%1,/d\n").arg(n).toUtf8();
    load(ini);
    mCycle.gMainListIndex = qint16(index);
    frmConfigure &d = open();
    mDoubles->messageBoxAnswer = answer;
    QTest::mouseClick(d.cmdLLAction[2], Qt::LeftButton);

    // Item texts count from 1, so index 2 asks about Item 3. The question comes up in the No row
    // too; only what follows differs.
    QCOMPARE(
        mDoubles->of("box"),
        QStringList{QStringLiteral("Are you sure you want to delete the item:\r\n\r\nItem %1|52|Delete Item")
                        .arg(index + 1)});
    const bool deleted = answer == 6;
    QCOMPARE(mList->count(), deleted ? items - 1 : items);
    QCOMPARE(d.lstLaunchList->model()->rowCount(), mList->count());
    QCOMPARE(descriptions().contains(QStringLiteral("Item %1").arg(index + 1)), !deleted);
    QCOMPARE(mCycle.gListChanged, deleted ? kTrue : kFalse);
    QCOMPARE(d.listIndex(), selectedAfter);
    QCOMPARE(changeAndDeleteEnabled(), selectedAfter > -1);
}

void TestConfig::theEditorIsADialogOfConfigure()
{
    load(fiveItems());
    frmConfigure &d = open();
    QWindow *parent = nullptr;
    // Queued first, because the click below does not return before the editor has closed.
    QTimer::singleShot(0, this, [&] {
        frmAdd &editor = frmAdd::form(mCycle);
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Read while the editor is up, and compared only after it has closed.
        parent = editor.windowHandle()->transientParent();
        QTest::keyClick(&editor, Qt::Key_Escape);
    });
    QTest::mouseClick(d.cmdLLAction[0], Qt::LeftButton);
    QCOMPARE(parent, d.windowHandle());
}

// Empty at the opening, then filled by Add: the first key selects as in any list.
void TestConfig::firstKeySelectsInAListFilledByAdd_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selected");
    QTest::newRow("Home") << int(Qt::Key_Home) << 0;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0;
    // Three items are added, so End goes to index 2; the other keys start at 0, Up included.
    QTest::newRow("End") << int(Qt::Key_End) << 2;
}

void TestConfig::firstKeySelectsInAListFilledByAdd()
{
    QFETCH(int, key);
    QFETCH(int, selected);
    load("[Settings]\n");
    frmConfigure &d = open();
    for (const char *name : {"One", "Two", "Three"}) {
        QTimer::singleShot(0, this, [this, name] {
            frmAdd &editor = frmAdd::form(mCycle);
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            editor.setItem({QString::fromLatin1(name), QStringLiteral("/bin/true"), QStringLiteral("/tmp")});
            QTest::keyClick(&editor, Qt::Key_Return);
        });
        QTest::mouseClick(d.cmdLLAction[0], Qt::LeftButton);
    }
    QCOMPARE(d.lstLaunchList->model()->rowCount(), 3);
    // Adding selects nothing, so the list has three items and still no current one. This is the
    // state the key press is about.
    QCOMPARE(d.listIndex(), -1);
    d.activateWindow();
    // The window system may activate the window later than the call, so the test waits here
    // instead of comparing once.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&d));
    QTest::keyClick(&d, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.lstLaunchList));
    QTest::keyClick(d.lstLaunchList, Qt::Key(key));
    QCOMPARE(d.listIndex(), selected);
    QVERIFY(changeAndDeleteEnabled());
    // From there on the keys move as usual.
    QTest::keyClick(d.lstLaunchList, Qt::Key_Down);
    // From 0 Down goes to 1; from 2, the last item, it stays at 2.
    QCOMPARE(d.listIndex(), std::min(selected + 1, 2));
}

void TestConfig::confirmDeletesSwitchedInTheSameOpening()
{
    load(fiveItems());
    frmConfigure &d = open();
    QVERIFY(d.chkConfDeletes->isChecked());
    QTest::mouseClick(d.chkConfDeletes, Qt::LeftButton);
    // The flag changes with the click and not with OK, so the delete that follows already goes
    // without a question.
    QCOMPARE(mCycle.gConfirmDeletes, kFalse);
    QTest::mouseClick(d.cmdLLAction[2], Qt::LeftButton);
    QVERIFY(mDoubles->of("box").isEmpty());
    QCOMPARE(mList->count(), 4);
}

void TestConfig::okSavesWhatChanged_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("toggles");
    QTest::addColumn<bool>("deleteFirst");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("after");
    const QString prompt =
        QStringLiteral("Do you want to save the 'Confirm Deletes' status?|52|Save Changes?");
    const QByteArray old = "[Settings]\nConfirmDeletes=0\nLaunch1=a,b,c\nLaunch2=d,e,f\n";
    QTest::newRow("nothing changed") << old << 0 << false << 6 << QStringList{} << old;
    QTest::newRow("toggled twice") << old << 2 << false << 6 << QStringList{} << old;
    QTest::newRow("toggled, Yes") << old << 1 << false << 6 << QStringList{prompt}
                                  << QByteArray(
                                         "[Settings]\nConfirmDeletes=-1\nLaunch1=a,b,c\nLaunch2=d,e,f\n");
    QTest::newRow("toggled, No") << old << 1 << false << 7 << QStringList{prompt} << old;
    // 5 opens the box checked, like -1. Back at its starting state after two clicks, it must leave
    // the 5 in place and not turn it into -1.
    QTest::newRow("5 opens checked; toggled twice")
        << QByteArray("[Settings]\nConfirmDeletes=5\n") << 2 << false << 6 << QStringList{}
        << QByteArray("[Settings]\nConfirmDeletes=5\n");
    // A changed list is saved without a question, and the remaining item moves up to Launch1.
    QTest::newRow("deleted item") << old << 0 << true << 6 << QStringList{}
                                  << QByteArray("[Settings]\nConfirmDeletes=0\nLaunch1=d,e,f\n");
}

void TestConfig::okSavesWhatChanged()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, toggles);
    QFETCH(bool, deleteFirst);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, after);
    load(ini);
    frmConfigure &d = open();
    if (ini.contains("=5"))
        QVERIFY(d.chkConfDeletes->isChecked());
    for (int i = 0; i < toggles; ++i)
        QTest::mouseClick(d.chkConfDeletes, Qt::LeftButton);
    if (deleteFirst)
        QTest::mouseClick(d.cmdLLAction[2], Qt::LeftButton); // Confirm Deletes is off: no box
    mDoubles->messageBoxAnswer = answer;
    QTest::mouseClick(d.cmdChoice[0], Qt::LeftButton);
    QCOMPARE(mDoubles->of("box"), boxes);
    QCOMPARE(mHome->readIni(), after);
    QVERIFY(!d.isVisible());
    // The result is Accepted in every row, also after No: that answer is about the status and does
    // not cancel the OK.
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestConfig::okEscAndEnterSaveAlike_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestConfig::okEscAndEnterSaveAlike()
{
    QFETCH(int, key);
    load("[Settings]\nConfirmDeletes=0\nLaunch1=a,b,c\nLaunch2=d,e,f\n");
    frmConfigure &d = open();
    QTest::mouseClick(d.cmdLLAction[2], Qt::LeftButton);
    // With the focus on the list, the key reaches the dialog instead of pressing the Delete button
    // that was just clicked.
    d.lstLaunchList->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(mHome->readIni(), QByteArray("[Settings]\nConfirmDeletes=0\nLaunch1=d,e,f\n"));
    QVERIFY(!d.isVisible());
}

void TestConfig::closingWithoutOkKeepsChangesInMemory()
{
    const QByteArray old = "[Settings]\nConfirmDeletes=0\nLaunch1=a,b,c\nLaunch2=d,e,f\n";
    load(old);
    frmConfigure &d = open();
    QTest::mouseClick(d.cmdLLAction[2], Qt::LeftButton);
    QTest::mouseClick(d.chkConfDeletes, Qt::LeftButton);
    // Unlike Esc, which saves as OK does, closing the window writes nothing to the file.
    d.close();
    QVERIFY(!d.isVisible());
    QCOMPARE(mHome->readIni(), old);
    // Nothing is rolled back either: the store and the flag keep the deletion and the new setting.
    QCOMPARE(descriptions(), QStringList{"d"});
    QCOMPARE(mCycle.gConfirmDeletes, kTrue);

    // Opened again: the changes are still there, but this opening changed nothing, so
    // OK writes no list and asks nothing (the box opened with the value it has now).
    frmConfigure &again = open();
    // The deletion was flagged during the first opening; opening again has to clear the flag, or
    // OK would write the one-item list over the file.
    QCOMPARE(mCycle.gListChanged, kFalse);
    QCOMPARE(again.lstLaunchList->model()->rowCount(), 1);
    QTest::mouseClick(again.cmdChoice[0], Qt::LeftButton);
    QVERIFY(mDoubles->of("box").isEmpty());
    QCOMPARE(mHome->readIni(), old);
}

void TestConfig::failedSaveIsReportedAndDialogStays()
{
    const QByteArray old = "[Settings]\nConfirmDeletes=0\nLaunch1=a,b,c\nLaunch2=d,e,f\n";
    load(old);
    frmConfigure &d = open();
    QTest::mouseClick(d.cmdLLAction[2], Qt::LeftButton);
    // Takes the write permission from the file, so the save fails although the file can still be
    // read back for the comparison below.
    chmod(QFile::encodeName(mHome->iniPath()).constData(), 0444);
    QTest::mouseClick(d.cmdChoice[0], Qt::LeftButton);
    const QStringList boxes = mDoubles->of("box");
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith("The settings could not be saved.\r\n" + mHome->iniPath() +
                                 ": Permission denied"),
             qPrintable(boxes[0]));
    QVERIFY(boxes[0].endsWith("|48|Zanfor 1.0"));
    QVERIFY(d.isVisible());
    QCOMPARE(mHome->readIni(), old);
    // The deletion survives the failed save, and so must the note that the list changed, or the
    // second OK would have nothing to write.
    QCOMPARE(descriptions(), QStringList{"d"});

    // Mended, OK again saves.
    chmod(QFile::encodeName(mHome->iniPath()).constData(), 0644);
    QTest::mouseClick(d.cmdChoice[0], Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(mHome->readIni(), QByteArray("[Settings]\nConfirmDeletes=0\nLaunch1=d,e,f\n"));
}

void TestConfig::okAfterAFailedReadWritesNothing()
{
    QVERIFY(QDir().mkpath(mHome->configFolder()));
    // A FIFO stands at the ini path: something is there, but it cannot be read as a settings file,
    // so the first read fails.
    QVERIFY(mkfifo(QFile::encodeName(mHome->iniPath()).constData(), 0600) == 0);
    // Takes no ini text, unlike load(), so the FIFO is what gets read.
    loadAsItIs();
    QCOMPARE(mDoubles->of("box").size(), 1); // "The settings could not be read."
    mDoubles->events.clear();
    frmConfigure &d = open();
    // A changed status would normally bring the save question up, so this shows that the refusal
    // comes before it.
    QTest::mouseClick(d.chkConfDeletes, Qt::LeftButton);
    const QString refusal =
        "The settings were not read when Zanfor started, so saving now would overwrite them.\r\n" +
        mHome->iniPath() + "\r\nStart Zanfor again once the file can be read.|48|Zanfor 1.0";

    // Refused, and refused again once the file can be read: what it holds was never read.
    const QByteArray readable = "[Settings]\nConfirmDeletes=-1\nLaunch1=kept,/bin/kept,/d\n";
    // The first pass has the FIFO still in place, the second a readable file. The refusal hangs on
    // the failed read at the start, not on the file's present state.
    for (const bool mended : {false, true}) {
        if (mended) {
            // The FIFO has to go first: opening one to write normally waits for a reader, and the
            // text would not stay in a file.
            QVERIFY(QFile::remove(mHome->iniPath()));
            mHome->writeIni(readable);
        }
        QTest::mouseClick(d.cmdChoice[0], Qt::LeftButton);
        QCOMPARE(mDoubles->of("box"), QStringList{refusal}); // no question asked first
        mDoubles->events.clear();
        QVERIFY(d.isVisible());
        QVERIFY(!d.chkConfDeletes->isChecked());
    }
    QCOMPARE(mHome->readIni(), readable);
}

void TestConfig::helpLeavesDialogAsItWas()
{
    load(fiveItems());
    frmConfigure &d = open();
    QTest::mouseClick(d.cmdChoice[1], Qt::LeftButton);
    QCOMPARE(mDoubles->events, QStringList{"help ZANFOR.HLP|250|Zanfor Help"});
    QVERIFY(d.isVisible());
    QCOMPARE(d.listIndex(), 0);
    QVERIFY(changeAndDeleteEnabled());
    d.chkConfDeletes->setFocus();
    // F1 asks for the help of the focused control, 41008 for the check box, where the Help button
    // asks for 250.
    QTest::keyClick(d.chkConfDeletes, Qt::Key_F1);
    QCOMPARE(mDoubles->events.last(), QStringLiteral("help ZANFOR.HLP|41008|Zanfor Help"));
}

void TestConfig::accessKeysTakeTheFocusFirst_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");      // to the delete question
    QTest::addColumn<int>("focusButton"); // Add..., Change, Delete; 3: Confirm Deletes
    QTest::addColumn<int>("items");
    QTest::newRow("Alt+A, the editor closed") << int(Qt::Key_A) << 0 << 0 << 5;
    QTest::newRow("Alt+C, the editor closed") << int(Qt::Key_C) << 0 << 1 << 5;
    QTest::newRow("Alt+D and No") << int(Qt::Key_D) << int(IDNO) << 2 << 5;
    QTest::newRow("Alt+D and Yes") << int(Qt::Key_D) << int(IDYES) << 2 << 4;
    QTest::newRow("Alt+N") << int(Qt::Key_N) << 0 << 3 << 5;
}

void TestConfig::accessKeysTakeTheFocusFirst()
{
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(int, focusButton);
    QFETCH(int, items);
    load(fiveItems());
    frmConfigure &d = open();
    mDoubles->messageBoxAnswer = answer;
    // An editor that opens is closed with Esc once it is up.
    QTimer::singleShot(0, this, [this] {
        // Only Alt+A and Alt+C open an editor; in the other rows there is none to close.
        if (editorExists() && QTest::qWaitForWindowExposed(&frmAdd::form(mCycle)))
            QTest::keyClick(&frmAdd::form(mCycle), Qt::Key_Escape);
    });
    // Sent to the dialog and not to a button, so it is the access key that has to find the control
    // and move the focus there.
    QTest::keyClick(&d, Qt::Key(key), Qt::AltModifier);
    QWidget *expected =
        focusButton < 3 ? static_cast<QWidget *>(d.cmdLLAction[focusButton]) : d.chkConfDeletes;
    QTRY_COMPARE(d.focusWidget(), expected);
    QCOMPARE(mList->count(), items);
    QCOMPARE(d.chkConfDeletes->isChecked(), key != Qt::Key_N);
}

// The controls fit in the dialog and none covers another, in the design's order: the
// list under its title; below it Add, Change and Delete one under the other, Confirm
// Deletes beside Delete; then the line; then OK and Help side by side. The buttons make
// two columns that the list spans.
void TestConfig::controlsAreWhereTheLayoutPutsThem()
{
    load(fiveItems());
    frmConfigure &d = open();
    QWidget *add = d.cmdLLAction[0];
    QWidget *change = d.cmdLLAction[1];
    QWidget *remove = d.cmdLLAction[2];
    QWidget *ok = d.cmdChoice[0];
    QWidget *help = d.cmdChoice[1];
    const QList<std::pair<const char *, QWidget *>> controls{
        {"Label1", d.Label1}, {"lstLaunchList", d.lstLaunchList},   {"Add", add},       {"Change", change},
        {"Delete", remove},   {"chkConfDeletes", d.chkConfDeletes}, {"Line1", d.Line1}, {"OK", ok},
        {"Help", help}};
    for (const auto &[name, control] : controls) {
        // An empty rectangle would intersect nothing and pass the overlap check below, so size
        // comes first.
        QVERIFY2(!control->geometry().isEmpty(), name);
        QVERIFY2(d.rect().contains(control->geometry()), name);
        for (const auto &[otherName, other] : controls)
            QVERIFY2(other == control || !control->geometry().intersects(other->geometry()),
                     qPrintable(QStringLiteral("%1 covers %2").arg(name, otherName)));
    }
    // bottom() is the last row inside the rectangle: one with top 10 and height 20 ends at 29, so
    // a neighbour starting at 30 passes and any overlap fails.
    const auto above = [](QWidget *upper, QWidget *lower) {
        return upper->geometry().bottom() < lower->geometry().top();
    };
    QVERIFY(above(d.Label1, d.lstLaunchList));
    QVERIFY(above(d.lstLaunchList, add));
    QVERIFY(above(add, change));
    QVERIFY(above(change, remove));
    QVERIFY(above(remove, d.Line1));
    QVERIFY(above(d.chkConfDeletes, d.Line1));
    QVERIFY(above(d.Line1, ok));
    const QRect list = d.lstLaunchList->geometry();
    for (QWidget *leftColumn : {static_cast<QWidget *>(d.Label1), add, change, remove, ok})
        QCOMPARE(leftColumn->x(), list.left());
    QVERIFY(qAbs(help->geometry().right() - list.right()) <= 1);
    QCOMPARE(help->geometry().center().y(), ok->geometry().center().y());
    QVERIFY(help->x() > ok->geometry().right());
    QCOMPARE(d.chkConfDeletes->geometry().center().y(), remove->geometry().center().y());
    QVERIFY(d.chkConfDeletes->x() > remove->geometry().right());
    QVERIFY(d.Line1->x() < list.left() && d.Line1->geometry().right() > list.right());
    // A click anywhere in the check box's place switches it, its far corner too.
    const bool before = d.chkConfDeletes->isChecked();
    // The click lands one pixel in from the bottom right corner of the widget, so the whole
    // rectangle has to react and not just the box and its label.
    QTest::mouseClick(d.chkConfDeletes, Qt::LeftButton, {},
                      d.chkConfDeletes->rect().bottomRight() - QPoint(1, 1));
    QCOMPARE(d.chkConfDeletes->isChecked(), !before);
}

QTEST_MAIN(TestConfig)
#include "tst_config.moc"
