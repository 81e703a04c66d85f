/*
 * Runs the single item editor, from its layout to the item it hands back. form() creates it or
 * finds it, and the caller then fills the boxes with setItem and sets a check. Typing, dropped
 * files and Browse change the boxes; OK passes their text to the check and closes only if nothing
 * is refused. Closing goes through done(), which gives up the shared instance, so that the next
 * form() builds a new editor.
 */
#include "ui/ADD.h"

#include "platform/base/Base.h"
#include "platform/desktop/Desktop.h"
#include "ui/AccessKeys.h"
#include "ui/Accessibility.h"
#include "ui/BoxAccessible.h"
#include "ui/HelpAndFileDialog.h"
#include "ui/Twips.h"
#include "ui/WindowActivation.h"
#include "ui/WindowSetup.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<frmAdd> &instance()
{
    // A QPointer turns null by itself when the form is destroyed, by whatever route, so form()
    // never returns a dead one.
    static QPointer<frmAdd> form;
    return form;
}

} // namespace

frmAdd &frmAdd::form(Cycle &cycle)
{
    if (!instance())
        instance() = new frmAdd();
    // Set on each call, not just on creation, since an existing editor may be asked for with
    // another cycle. The handlers below use mCycle without a null check and rely on this.
    instance()->mCycle = &cycle;
    instance()->CMDialog1.setAsker(cycle.asker);
    return *instance();
}

void frmAdd::unload() { delete instance().data(); }

frmAdd::frmAdd(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add"));
    // The lambda reads mCycle when it is called, not now: it is still null while the constructor
    // runs, and form() sets it afterwards.
    setUpWindow(this, 6315, 2055, [this]() -> const ProcessContext & { return mCycle->asker; });

    const std::array<QString, 3> captions{QStringLiteral("&Item Description:"),
                                          QStringLiteral("&Path && Filename:"),
                                          QStringLiteral("&Working Directory:")};
    const std::array<int, 3> labelWidths{1635, 1515, 1695};
    const std::array<int, 3> helpContexts{41016, 41017, 41018};
    std::array<QLineEdit *, 3> boxes{};
    presentTextBoxesWhole();
    // Rows are 360 twips apart: the boxes start at 120, 480 and 840, each label 30 lower than its
    // box.
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(captions[i], this);
        Label1[i]->setGeometry(twipsRect(120, 150 + 360 * i, labelWidths[i], 225));
        boxes[i] = new QLineEdit(this);
        boxes[i]->setGeometry(twipsRect(1770, 120 + 360 * i, 2865, 285));
        setHelpContext(boxes[i], helpContexts[i]);
        Label1[i]->setBuddy(boxes[i]);
        announceFocusBeforeCaret(boxes[i]);
    }
    txtDesc = boxes[0];
    txtFilename = boxes[1];
    txtDir = boxes[2];

    const std::array<QString, 4> buttonCaptions{QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                                                QStringLiteral("&Browse..."), QStringLiteral("&Help")};
    const std::array<int, 4> buttonTops{120, 570, 1020, 1560};
    const std::array<int, 4> buttonHelp{41023, 41004, 41003, 41001};
    for (int i = 0; i < 4; ++i) {
        cmdWhat[i] =
            commandButton(this, buttonCaptions[i], twipsRect(4800, buttonTops[i], 1335, 375), buttonHelp[i]);
        // i is captured by value, so each button keeps its own index for cmdWhat_Click.
        connect(cmdWhat[i], &QPushButton::clicked, this, [this, i] { cmdWhat_Click(i); });
    }
    cmdWhat[0]->setDefault(true);
    // Tab order differs from the order of creation: after the boxes come Help, OK, Cancel and
    // Browse.
    setTabOrder(txtDesc, txtFilename);
    setTabOrder(txtFilename, txtDir);
    setTabOrder(txtDir, cmdWhat[3]);
    setTabOrder(cmdWhat[3], cmdWhat[0]);
    setTabOrder(cmdWhat[0], cmdWhat[1]);
    setTabOrder(cmdWhat[1], cmdWhat[2]);

    txtDir->installEventFilter(this);
    txtFilename->installEventFilter(this);
    txtDesc->installEventFilter(this);
    // Anywhere on the editor, a dropped program or desktop entry is the item's program.
    setAcceptDrops(true);
    // The form filters its own events too, so that a drop beside the boxes reaches
    // takeDroppedFile.
    installEventFilter(this);
    connect(txtDir, &QLineEdit::textChanged, this, &frmAdd::txtDir_Change);

    // Access keys cover only controls that exist at this call, so it has to follow the creation of
    // the buttons.
    useAccessKeys(this);
    centreOnScreen(this);
    mCtrlDown = kFalse;
}

void frmAdd::setItem(const LaunchItem &item)
{
    txtDesc->setText(item.description);
    txtFilename->setText(item.program);
    txtDir->setText(item.directory);
}

LaunchItem frmAdd::item() const { return {txtDesc->text(), txtFilename->text(), txtDir->text()}; }

void frmAdd::setItemCheck(ItemCheck check) { mCheck = std::move(check); }

void frmAdd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored; the
    // focus then stays where the user left it.
    if (!event->spontaneous())
        txtDesc->setFocus(Qt::OtherFocusReason);
}

bool frmAdd::eventFilter(QObject *watched, QEvent *event)
{
    // Remembers whether Ctrl was down at the last key event in this box, because the textChanged
    // signal that txtDir_Change answers carries no modifiers.
    if (watched == txtDir && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        mCtrlDown = (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier) ? kTrue : kFalse;
    if (watched == txtFilename || watched == txtDir || watched == txtDesc || watched == this) {
        // Only a drop on the directory box is meant for that box; one on the description or on the
        // form itself goes to Path & Filename.
        auto *box = watched == txtDir ? txtDir : txtFilename;
        if (takeDroppedFile(box, event))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A file manager drops a file as a URL; the box takes its local path, as typed (a
// desktop entry always goes to Path & Filename, see takeProgram). An item of the
// applications menu (menu://applications/..., as file managers show the menu) is its
// desktop entry, or a message says why there is none. A drop of anything else leaves
// the box as it is; plain text drops as usual.
bool frmAdd::takeDroppedFile(QLineEdit *box, QEvent *event)
{
    const auto type = event->type();
    // Drag enter and drag move events derive from QDropEvent, so the cast below holds for all
    // three types.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    if (!drop->mimeData()->hasUrls())
        return false;
    const QList<QUrl> urls = drop->mimeData()->urls();
    // Several URLs at once give an empty QUrl, which is neither local nor a menu item, and so are
    // turned down as a whole.
    const QUrl url = urls.size() == 1 ? urls.constFirst() : QUrl();
    const bool menuItem = url.scheme() == QLatin1String("menu");
    if (!url.isLocalFile() && !menuItem) {
        // Ignored yet reported as handled: otherwise the line edit would get the event and could
        // insert the URL as text.
        drop->ignore();
        return true;
    }
    // Entering and moving must be accepted too, or no drop would follow; the boxes change only on
    // the drop itself.
    drop->acceptProposedAction();
    if (type != QEvent::Drop)
        return true;
    if (menuItem) {
        const MenuItemEntry entry = entryForMenuItem(url.toString(), mCycle->asker.environment);
        if (entry.path.isEmpty())
            MsgBox(entry.failure, MB_OK_EXCLAMATION, gMsgTitle);
        else
            takeProgram(entry.path);
        return true;
    }
    const QString path = url.toLocalFile();
    if (box == txtFilename || isDesktopEntryPath(path))
        takeProgram(path);
    else
        box->setText(path);
    return true;
}

bool frmAdd::isDesktopEntryPath(const QString &path) { return path.endsWith(QLatin1String(".desktop")); }

// An installed application is picked by its desktop entry: its name is the natural
// description, where the user has not written one yet.
void frmAdd::takeProgram(const QString &path)
{
    txtFilename->setText(path);
    // A description already written is kept, and a plain program path never sets one.
    if (!isDesktopEntryPath(path) || !txtDesc->text().isEmpty())
        return;
    if (const std::optional<DesktopEntry> entry = readDesktopEntry(path, mCycle->asker.environment))
        txtDesc->setText(entry->name);
}

void frmAdd::done(int result)
{
    // The result travels inside the lambda, so the base class's closing runs where
    // closeGivingParentFocus calls it.
    closeGivingParentFocus(this, [this, result] { QDialog::done(result); });
    // Closed for good: the next use starts again from the layout.
    if (instance() == this)
        instance() = nullptr;
    // Not deleted at once: this may be running inside a click handler of one of the form's own
    // buttons.
    deleteLater();
}

void frmAdd::cmdWhat_Click(int index)
{
    switch (index) {
    case 0:
        CommitItem();
        break;
    case 1:
        reject();
        break;
    case 2:
        BrowseForProgram();
        break;
    case 3:
        ShowHelpTopic(*mCycle, 300);
        break;
    }
}

void frmAdd::refuse(const QString &message, QLineEdit *field)
{
    // The message comes first, so that the focus is set on the faulty box after it has been
    // answered.
    MsgBox(message, MB_OK_STOP, gMsgTitle);
    field->setFocus(Qt::OtherFocusReason);
}

void frmAdd::CommitItem()
{
    if (!mCheck)
        return; // only the configuration dialog shows the editor for editing
    if (const std::optional<ItemRefusal> refusal = mCheck(item())) {
        // Only the first fault is reported, at the box to mend.
        const std::array<QLineEdit *, 3> boxes{txtDesc, txtFilename, txtDir};
        // The field's enum value is the index here, so boxes must keep the order of ItemField:
        // Description 0, Program 1, Directory 2.
        refuse(refusal->message, boxes[static_cast<std::size_t>(refusal->field)]);
        return;
    }
    accept();
}

void frmAdd::BrowseForProgram()
{
    // With no file chosen the boxes stay as they are; a chosen one is treated like a drop,
    // description included.
    if (const std::optional<QString> chosen = ChooseFileToOpen(*mCycle))
        takeProgram(*chosen);
}

void frmAdd::txtDir_Change()
{
    // Emptying the box with Ctrl held, as by cutting all its text with Ctrl+X, fills in gWinDir;
    // emptying it without Ctrl leaves it empty.
    if (txtDir->text().isEmpty() && mCtrlDown)
        txtDir->setText(mCycle->gWinDir.section(QChar(0), 0, 0));
}
