/*
 * Loads the help file a request names and shows one topic at a time, remembering visited context
 * numbers for Back. showRequest() goes through loadRequest(), which finds and parses the file when
 * needed, to showTopic(); links, Contents and Back end there too. When a file or topic is missing,
 * showMessage() puts an explanation into the same widgets and clears the flag that hasTopic()
 * reads.
 */
#include "help/HelpWindow.h"

#include "help/HelpAccessibility.h"
#include "platform/files/Files.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QString executableFolder, QWidget *parent)
    : QWidget(parent), mExecutableFolder(std::move(executableFolder))
{
    setWindowTitle(QStringLiteral("Zanfor Help"));
    setWindowIcon(QIcon(QStringLiteral(":/zanfor/zanfor.xpm")));
    resize(460, 400);
    contentsButton = new QPushButton(QStringLiteral("&Contents"), this);
    backButton = new QPushButton(QStringLiteral("&Back"), this);
    topicTitle = new QLabel(this);
    topicTitle->setTextFormat(Qt::PlainText); // a title is text, whatever it holds
    QFont titleFont = topicTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    topicTitle->setFont(titleFont);
    text = new QTextBrowser(this);
    // Otherwise the browser would try to load "topic:N" as a document itself; the anchorClicked
    // handler below follows the links instead.
    text->setOpenLinks(false);
    text->setTabChangesFocus(false); // Tab walks the links, Enter follows one

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton);
    buttons->addWidget(backButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(topicTitle);
    layout->addWidget(text);

    connect(contentsButton, &QPushButton::clicked, this, [this] {
        if (mHelp)
            showTopic(mHelp->contentsContext());
    });
    connect(backButton, &QPushButton::clicked, this, &HelpWindow::goBack);
    connect(text, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // For "topic:12" the scheme is "topic" and the path "12". Links with another scheme do
        // nothing.
        if (url.scheme() == QStringLiteral("topic"))
            showTopic(url.path().toInt());
    });
    backButton->setEnabled(false);
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);
    new QShortcut(QKeySequence::Back, this, this, &HelpWindow::goBack);
    useHelpAccessibility(this, text);
}

// Outside a dialog a button takes Space only; Return and Enter come here, and press
// the focused button too, as in every dialog of Zanfor's.
void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled()) {
            // Shows the button going down and emits clicked() a moment later, not within this
            // call.
            button->animateClick();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::loadRequest(const HelpRequest &request)
{
    if (!request.title.isEmpty())
        setWindowTitle(request.title);
    // A file already loaded is not read again, even if it has changed on disk. After a failed load
    // mHelp is empty, so the same name is searched for anew.
    if (request.file != mFileName || !mHelp) {
        mFileName = request.file;
        mHelp.reset();
        // The numbers in the history belong to the old file and could name other topics in the new
        // one. With mCurrent at -1, showTopic() does not record the old topic either.
        mHistory.clear();
        mCurrent = -1;
        for (const QString &candidate : helpFileCandidates(request.file, mExecutableFolder)) {
            const FileRead read = readRegularFile(candidate, HelpFile::kMaxBytes);
            if (read.status == FileRead::Status::Missing)
                continue;
            // A file that is there but cannot be read ends the search, so the user learns the
            // reason instead of getting a file from a later folder.
            if (read.status == FileRead::Status::Failed) {
                contentsButton->setEnabled(false);
                // Both values go into one arg() call, so a "%2" inside the path is not taken for a
                // place to fill.
                showMessage(QStringLiteral("Help file cannot be read"),
                            QStringLiteral("<p>The help file %1 cannot be read: %2</p>")
                                .arg(candidate.toHtmlEscaped(), read.reason.toHtmlEscaped()));
                return;
            }
            mHelp = HelpFile::parse(QString::fromUtf8(read.bytes));
            break;
        }
    }
    if (!mHelp) {
        contentsButton->setEnabled(false);
        showMessage(QStringLiteral("Help file not found"),
                    QStringLiteral("<p>The help file %1 could not be found. It is looked for next to the "
                                   "program, in its installed data folder (share/zanfor) and in the "
                                   "settings folder.</p>")
                        .arg(request.file.toHtmlEscaped()));
        return;
    }
    contentsButton->setEnabled(true);
    // Context 0 stands for the contents, which is topic 1 unless the file has a "!contents" line.
    showTopic(request.context == 0 ? mHelp->contentsContext() : request.context);
}

// A request is for a topic: the focus goes where it is read, so that a screen reader
// reads the topic asked for, not the first button.
void HelpWindow::showRequest(const HelpRequest &request)
{
    loadRequest(request);
    text->setFocus(Qt::OtherFocusReason);
}

// Showing 1, 5 and 7 in turn leaves 1 and 5 in the history. Back takes 5 off and passes remember
// as false, so 7 is not added and the next Back leads to 1.
void HelpWindow::showTopic(int context, bool remember)
{
    if (!mHelp)
        return;
    // Asking again for the topic already shown adds nothing, or Back would seem to do nothing.
    if (remember && mCurrent != -1 && mCurrent != context)
        mHistory << mCurrent;
    // Set before the lookup, so a missing number counts as visited too and its message can be left
    // with Back.
    mCurrent = context;
    backButton->setEnabled(!mHistory.isEmpty());
    const HelpTopic *topic = mHelp->topic(context);
    if (!topic) {
        showMessage(QStringLiteral("Topic not found"),
                    QStringLiteral("<p>This help file has no topic number %1.</p><p><a href=\"topic:%2\">"
                                   "Show the contents</a></p>")
                        .arg(context)
                        .arg(mHelp->contentsContext()));
        return;
    }
    topicTitle->setText(topic->title);
    text->setHtml(mHelp->bodyHtml(*topic));
    // Comes after setHtml(), so that the new text is in place when the screen reader is told of
    // it.
    announceTopic(text, topic->title);
    mShowsTopic = true;
}

void HelpWindow::showMessage(const QString &title, const QString &html)
{
    mShowsTopic = false;
    topicTitle->setText(title);
    text->setHtml(html);
    announceTopic(text, title);
}

void HelpWindow::goBack()
{
    // The keyboard shortcut arrives here even while the button is disabled, and takeLast() must
    // not be called on an empty list.
    if (mHistory.isEmpty())
        return;
    showTopic(mHistory.takeLast(), false);
}
