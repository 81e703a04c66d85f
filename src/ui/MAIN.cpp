#include "ui/MAIN.h"

#include "core/Cycle.h"
#include "core/Launching.h"
#include "core/Settings.h"
#include "core/SettingsSnapshot.h"
#include "platform/base/Base.h"
#include "ui/AccessKeys.h"
#include "ui/Accessibility.h"
#include "ui/CONFIG.h"
#include "ui/EmbossedLabel.h"
#include "ui/HelpAndFileDialog.h"
#include "ui/KeptGroupBox.h"
#include "ui/KeptLabel.h"
#include "ui/SystemColours.h"
#include "ui/Twips.h"
#include "ui/WindowSetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

frmMain::frmMain(Cycle &cycle, QWidget *parent) : frmMain(Prepared{}, parent) { Form_Load(cycle); }

frmMain::frmMain(Prepared, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zanfor"));
    setUpWindow(this, 3975, 4230, [this]() -> const ProcessContext & { return mCycle->asker; });
    mLaidOutSize = twipsRect(0, 0, 3975, 4230).size();
    buildLayout();
}

void frmMain::buildLayout()
{
    // The banner and its tag look embossed: each has a white copy up-left and a dark
    // grey one down-right of its text, a step of 15 twips away; later widgets paint on
    // top.
    const int step = twipsRect(150, 90, 0, 0).x() - twipsRect(135, 75, 0, 0).x();
    // The design's own text, whatever the package's version.
    const QString banner = QStringLiteral("Zanfor 1.0a");
    Label1 = new EmbossedLabel(banner, sansSerif(13.5, true), twipsRect(150, 90, 2115, 360), step, this);
    const QString tag = QStringLiteral("Launcher");
    Label3 = new EmbossedLabel(tag, font(), twipsRect(2160, 180, 1815, 255), step, this);
    // What a reader says of the window when it becomes active: the banner, as the eye
    // reads it first.
    setAccessibleDescription(banner + u' ' + tag);

    cmdTaskMan = commandButton(this, QStringLiteral("&Task Manager"), twipsRect(360, 600, 1575, 375), 41027);
    cmdCancel = commandButton(this, QStringLiteral("&Cancel"), twipsRect(2040, 600, 1575, 375), 41005);

    Frame3D1 = new KeptGroupBox(QStringLiteral("&Launch List:"), this);
    Frame3D1->setGeometry(twipsRect(240, 1080, 3495, 2625));
    lstMainLaunch = listBox(Frame3D1, &mLaunchList, twipsRect(120, 360, 3255, 1590), 41020);
    lstMainLaunch->setAccessibleName(nameFromCaption(Frame3D1->title()));
    cmdLaunch = commandButton(Frame3D1, QStringLiteral("&Launch"), twipsRect(120, 2040, 1575, 375), 41019);
    cmdListSetup =
        commandButton(Frame3D1, QStringLiteral("C&onfigure..."), twipsRect(1800, 2040, 1575, 375), 41010);

    const QFont noticeFont = sansSerif(8.25, false);
    Label2 = new KeptLabel(QStringLiteral("\u00A9 2026 Zanfor authors."), this);
    Label2->setGeometry(twipsRect(240, 3780, 3495, 225));
    Label2->setFont(noticeFont);
    Label4 = new KeptLabel(QStringLiteral("MIT licence. No warranty."), this);
    Label4->setGeometry(twipsRect(240, 3960, 3495, 225));
    Label4->setFont(noticeFont);
    cmdHelp = commandButton(this, QStringLiteral("&Help"), twipsRect(2790, 3780, 945, 375), 0);

    cmdTaskMan->setDefault(true);
    for (QLabel *label : {Label2, Label4}) {
        label->setFocusPolicy(Qt::NoFocus);
        presentAsFooter(label);
    }
    setTabOrder(cmdTaskMan, lstMainLaunch);
    setTabOrder(lstMainLaunch, cmdCancel);
    setTabOrder(cmdCancel, cmdListSetup);
    setTabOrder(cmdListSetup, cmdLaunch);
    setTabOrder(cmdLaunch, cmdHelp);

    for (QWidget *watched : {static_cast<QWidget *>(cmdTaskMan), static_cast<QWidget *>(cmdCancel),
                             static_cast<QWidget *>(cmdListSetup), static_cast<QWidget *>(lstMainLaunch)})
        watched->installEventFilter(this);
    connect(lstMainLaunch, &QListView::doubleClicked, this, &frmMain::lstMainLaunch_DblClick);
    connect(cmdLaunch, &QPushButton::clicked, this, &frmMain::cmdLaunch_Click);
    connect(cmdTaskMan, &QPushButton::clicked, this, [this] { LaunchTaskManager(*mCycle, winId()); });
    connect(cmdListSetup, &QPushButton::clicked, this, &frmMain::cmdListSetup_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmMain::cmdHelp_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMain::cmdCancel_Click);
    useAccessKeys(this);
}

void frmMain::Form_Load(Cycle &cycle)
{
    mCycle = &cycle;
    centreOnScreen(this);
    LoadSettings(cycle, mInit1, mLaunchList);
    mListAsLoaded = true;
    cmdLaunch->setEnabled(false);
}

void frmMain::Form_Load(Cycle &cycle, SettingsSnapshot &snapshot)
{
    mCycle = &cycle;
    centreOnScreen(this);
    snapshot.load(cycle, mInit1, mLaunchList);
    mListAsLoaded = true;
    cmdLaunch->setEnabled(false);
}

void frmMain::layOutListAhead() { lstMainLaunch->doItemsLayout(); }

void frmMain::endCycle()
{
    mCycle = nullptr;
    mInit1 = Init();
    // The window is hidden and inactive: taking the focus away sends nothing, and the
    // next show gives it to the first control as a new window's first show does.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    cmdLaunch->setEnabled(false);
    cmdLaunch->setDefault(false);
    cmdTaskMan->setDefault(true);
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->setDown(false);
    setListIndex(-1);
    lstMainLaunch->scrollToTop();
    lstMainLaunch->horizontalScrollBar()->setValue(0);
    setWindowState(Qt::WindowNoState);
}

bool frmMain::laidOutForScreen() const { return twipsRect(0, 0, 3975, 4230).size() == mLaidOutSize; }

int frmMain::listIndex() const { return listBoxIndex(lstMainLaunch); }

void frmMain::setListIndex(int index)
{
    if (index < 0) {
        // The current row goes too: a list view keeps one row selected around its
        // current row when rows are removed, and the configuration dialog removes
        // rows while this list must stay without a selection.
        lstMainLaunch->selectionModel()->clear();
        return;
    }
    lstMainLaunch->setCurrentIndex(mLaunchList.index(index));
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (!mCycle) {
        // Between cycles nothing of the launcher's state moves.
    } else if (watched == lstMainLaunch) {
        if (event->type() == QEvent::FocusIn)
            lstMainLaunch_GotFocus();
        else if (event->type() == QEvent::FocusOut || event->type() == QEvent::KeyPress)
            mCycle->gMainListIndex = static_cast<qint16>(listIndex());
    } else if (event->type() == QEvent::FocusIn) {
        cmdButton_GotFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmMain::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // The window and each control shown with it ask to be painted again once control
    // is back in the event loop, which is after the window's first paint when the
    // server's expose comes first: a second full paint of what the first frame showed.
    // Taken now, those requests are part of the first frame.
    if (!visible)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    // Shown again before the platform took the focus from it when it was hidden (the
    // X client's grace for a focus that comes back, or a platform that never takes it:
    // offscreen), the window is still the focus window and no activation will come:
    // its controls are told now, as those of a new window are when it gets the focus.
    if (QGuiApplication::focusWindow() == windowHandle() && QApplication::activeWindow() != this)
        QApplication::setActiveWindow(this);
}

void frmMain::cmdButton_GotFocus()
{
    cmdLaunch->setEnabled(false);
    cmdLaunch->setDefault(false);
    cmdTaskMan->setDefault(true);
    setListIndex(-1);
}

void frmMain::lstMainLaunch_GotFocus()
{
    if (listIndex() == -1 && mCycle->gMainListIndex < mLaunchList.count())
        setListIndex(mCycle->gMainListIndex);
    cmdLaunch->setEnabled(true);
    cmdLaunch->setDefault(true);
}

// A double-click where nothing is selected has nothing to start, as with Launch.
void frmMain::lstMainLaunch_DblClick() { cmdLaunch_Click(); }

void frmMain::cmdLaunch_Click()
{
    if (listIndex() > -1)
        LaunchSelectedItem(*mCycle, winId(), mLaunchList, listIndex());
}

void frmMain::cmdListSetup_Click()
{
    mListAsLoaded = false;
    frmConfigure dialog(*mCycle, mLaunchList, mInit1, this);
    dialog.exec();
}

void frmMain::cmdHelp_Click() { ShowHelpTopic(*mCycle, 100); }

void frmMain::cmdCancel_Click() { EndProgram(); }

// Esc and the window's close box end the program as Cancel does.
void frmMain::reject() { cmdCancel_Click(); }
