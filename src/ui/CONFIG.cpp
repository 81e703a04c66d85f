/*
 * Builds the dialog and applies its changes at once to the launch list and the Cycle it was given
 * by reference; only writing them out waits for OK. The constructor creates and connects the
 * controls, then loads the state. Button clicks arrive with an index and lead to the editor, a
 * deletion, help or saving, and after an edit the affected entry is selected and the buttons are
 * brought up to date. Endings meet in done(), but the close box gets there without passing through
 * the save.
 */
#include "ui/CONFIG.h"

#include "core/Cycle.h"
#include "core/Settings.h"
#include "platform/base/Base.h"
#include "store/LaunchList.h"
#include "store/LaunchListEdits.h"
#include "ui/ADD.h"
#include "ui/AccessKeys.h"
#include "ui/Accessibility.h"
#include "ui/HelpAndFileDialog.h"
#include "ui/ScaledIndicatorStyle.h"
#include "ui/Twips.h"
#include "ui/WindowActivation.h"
#include "ui/WindowSetup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>

frmConfigure::frmConfigure(Cycle &cycle, LaunchList &launchList, Init &Init1, QWidget *parent)
    : QDialog(parent), mCycle(cycle), mLaunchList(launchList), mInit1(Init1)
{
    setWindowTitle(QStringLiteral("Configure"));
    // The explicit return type matters: without it the lambda would return a copy of the context
    // instead of a reference to the one in mCycle.
    setUpWindow(this, 3975, 4320, [this]() -> const ProcessContext & { return mCycle.asker; });

    lstLaunchList = listBox(this, &mLaunchList, twipsRect(360, 360, 3255, 1590), 41021);
    Label1 = new QLabel(QStringLiteral("&Launch List:"), this);
    Label1->setGeometry(twipsRect(360, 120, 1065, 195));
    Label1->setBuddy(lstLaunchList);
    lstLaunchList->setAccessibleName(nameFromCaption(Label1->text()));

    const std::array<QString, 2> choiceCaptions{QStringLiteral("&OK"), QStringLiteral("&Help")};
    const std::array<int, 2> choiceLefts{360, 2280};
    const std::array<int, 2> choiceHelp{41024, 41001};
    for (int i = 0; i < 2; ++i) {
        cmdChoice[i] =
            commandButton(this, choiceCaptions[i], twipsRect(choiceLefts[i], 3840, 1335, 375), choiceHelp[i]);
        // The index is captured by value, because the loop variable is gone by the time a click
        // comes.
        connect(cmdChoice[i], &QPushButton::clicked, this, [this, i] { cmdChoice_Click(i); });
    }
    const std::array<QString, 3> actionCaptions{QStringLiteral("&Add..."), QStringLiteral("&Change"),
                                                QStringLiteral("&Delete")};
    const std::array<int, 3> actionHelp{41000, 41006, 41012};
    for (int i = 0; i < 3; ++i) {
        // The rows are 480 twips apart, which puts the tops at 2040, 2520 and 3000; the last lines
        // up with the check box.
        cmdLLAction[i] =
            commandButton(this, actionCaptions[i], twipsRect(360, 2040 + 480 * i, 1335, 375), actionHelp[i]);
        connect(cmdLLAction[i], &QPushButton::clicked, this, [this, i] { cmdLLAction_Click(i); });
    }
    chkConfDeletes =
        checkBox(this, QStringLiteral("Co&nfirm Deletes"), twipsRect(1920, 3000, 1725, 375), 41008);
    scaleIndicatorWithFont(chkConfDeletes);
    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(twipsRect(120, 3705, 3720, 30));

    cmdChoice[0]->setDefault(true);
    // Each call places its second control after its first, so the pairs must be chained in this
    // order. Tab thus goes from the list to OK and Help before it reaches Add.
    setTabOrder(lstLaunchList, cmdChoice[0]);
    setTabOrder(cmdChoice[0], cmdChoice[1]);
    setTabOrder(cmdChoice[1], cmdLLAction[0]);
    setTabOrder(cmdLLAction[0], cmdLLAction[1]);
    setTabOrder(cmdLLAction[1], cmdLLAction[2]);
    setTabOrder(cmdLLAction[2], chkConfDeletes);

    // The selection model belongs to the model now set on the list: setting another model would
    // create a new one and leave this connection behind on the old.
    connect(lstLaunchList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmConfigure::lstLaunchList_Click);
    // The signal is clicked rather than toggled, so setChecked in Form_Load does not run the
    // handler.
    connect(chkConfDeletes, &QCheckBox::clicked, this, &frmConfigure::chkConfDeletes_Click);
    connect(lstLaunchList, &QListView::doubleClicked, this, [this] { cmdLLAction_Click(1); });
    useAccessKeys(this);

    // Comes last, since it uses the list, the check box and the action buttons created above.
    Form_Load();
}

void frmConfigure::Form_Load()
{
    centreOnScreen(this);
    chkConfDeletes->setChecked(mCycle.gConfirmDeletes != 0);
    // Taken from the box, not from the file's value: ConfirmDeletes=5 opens checked,
    // and toggling twice must then come back to the same -1.
    mConfirmDeletesAtOpen = chkConfDeletes->isChecked() ? kTrue : kFalse;
    mCycle.gConfirmDeletes = mConfirmDeletesAtOpen;
    mCycle.gListChanged = kFalse;
    // An index past the end is ignored: with 3 entries, 2 is selected and 3 is not. An index of -1
    // passes the test even for an empty list, and selectEntry then clears the selection.
    if (mLaunchList.count() > mCycle.gMainListIndex)
        selectEntry(mCycle.gMainListIndex);
    lstLaunchList->setFocus(Qt::OtherFocusReason);
    // Called directly because no selection signal comes when nothing gets selected, and Change and
    // Delete would then stay enabled.
    lstLaunchList_Click();
}

int frmConfigure::listIndex() const { return listBoxIndex(lstLaunchList); }

void frmConfigure::selectEntry(int index)
{
    if (index < 0)
        lstLaunchList->selectionModel()->clearSelection();
    else
        lstLaunchList->setCurrentIndex(mLaunchList.index(index));
}

// Change and Delete act on the selected entry, so they are enabled exactly while
// there is one.
void frmConfigure::lstLaunchList_Click()
{
    const bool selected = listIndex() > -1;
    cmdLLAction[1]->setEnabled(selected);
    cmdLLAction[2]->setEnabled(selected);
}

void frmConfigure::Form_Activate() { lstLaunchList_Click(); }

void frmConfigure::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event comes on losing activation as well as on gaining it; only gaining it counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmConfigure::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmConfigure::chkConfDeletes_Click()
{
    mCycle.gConfirmDeletes = chkConfDeletes->isChecked() ? kTrue : kFalse;
}

void frmConfigure::cmdLLAction_Click(int index)
{
    switch (index) {
    case 0:
        showEditor(-1);
        break;
    case 1:
        // The selection is checked again here because a double click reaches this case without
        // going through the button's enabled state.
        if (listIndex() > -1)
            showEditor(listIndex());
        break;
    case 2:
        if (listIndex() > -1)
            deleteSelectedItem();
        break;
    }
}

void frmConfigure::showEditor(int editIndex)
{
    mCycle.gEditIndex = static_cast<qint16>(editIndex);
    const bool isNew = editIndex == -1;
    // The editor's own flags are handed back when it is given a new parent: setParent with a
    // parent alone would clear them and turn the editor into a child widget inside this window.
    frmAdd &editor = frmAdd::form(mCycle);
    // A dialog of Configure's, as Configure is of the launcher: the window manager or
    // compositor keeps it above Configure and knows whose it is.
    if (editor.parentWidget() != this)
        editor.setParent(this, editor.windowFlags());
    if (!isNew) {
        editor.setWindowTitle(QStringLiteral("Change"));
        editor.setItem(mLaunchList.at(editIndex));
    }
    editor.setItemCheck(
        [this, isNew](const LaunchItem &item) { return checkLaunchItem(item, mLaunchList, isNew); });
    if (editor.exec() == QDialog::Accepted) {
        const LaunchItem item = editor.item();
        // Both edits return the index to select afterwards. A new item is added with the current
        // selection as a guide, while a changed one uses the index the editor was opened for.
        selectEntry(isNew ? addLaunchItem(mLaunchList, item, listIndex())
                          : replaceLaunchItem(mLaunchList, editIndex, item));
        mCycle.gEditIndex = -1;
        mCycle.gListChanged = kTrue;
    }
    // Runs after a cancel too, and enables Change and Delete once an entry is selected, as after
    // adding to an empty list.
    Form_Activate();
}

void frmConfigure::deleteSelectedItem()
{
    // Read once, before the question, so that the entry named in it is the one deleted.
    const int index = listIndex();
    if (mCycle.gConfirmDeletes != 0) {
        const QString text = QStringLiteral("Are you sure you want to delete the item:") + mCycle.gCRLF +
                             mCycle.gCRLF + mLaunchList.description(index);
        // Any answer other than Yes leaves the list and the changed flag as they were.
        if (MsgBox(text, MB_YESNO_EXCLAMATION, QStringLiteral("Delete Item")) != IDYES)
            return;
    }
    mCycle.gListChanged = kTrue;
    selectEntry(deleteLaunchItem(mLaunchList, index));
    // If the index that came back was negative, the selection is now clear and this disables
    // Change and Delete.
    lstLaunchList_Click();
}

void frmConfigure::cmdChoice_Click(int index)
{
    // Help returns before the save and leaves the dialog open; every other index is treated as OK.
    if (index == 1) {
        ShowHelpTopic(mCycle, 250);
        return;
    }
    const Outcome saved = SaveSettings(mCycle, mInit1, mLaunchList, mConfirmDeletesAtOpen);
    if (!saved) {
        // Everything stays as it is, so the user can mend the cause and press OK again;
        // an ending run has no one to tell.
        if (!mCycle.ending)
            MsgBox(saved.reason, MB_OK_EXCLAMATION, gMsgTitle);
        return;
    }
    // Reached only after a successful save. QDialog::accept calls done(), so the override below
    // handles this ending too.
    accept();
}

// OK is the cancel button too: Esc saves and closes.
void frmConfigure::reject() { cmdChoice_Click(0); }

// The window's close box closes without saving; the changes stay in memory.
void frmConfigure::closeEvent(QCloseEvent *event)
{
    // QDialog's own closeEvent is not called, because it would call reject(), which here means
    // save and close. Going straight to done() avoids the save.
    event->accept();
    done(QDialog::Rejected);
}

void frmConfigure::done(int result)
{
    // The base class's done runs inside the callback, so the focus helper can place its own work
    // around the actual closing.
    closeGivingParentFocus(this, [this, result] { QDialog::done(result); });
}
