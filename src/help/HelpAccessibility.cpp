/*
 * Makes a help window readable to assistive technology by giving its topic text a document
 * interface whose children are the topic's links. useHelpAccessibility marks the two widgets with
 * properties, and the factory it installs recognises them by these marks. The link children are
 * built from the text document on demand and made again after its contents change. A key filter
 * announces the link that Tab has reached, and announceTopic does the same for a newly shown
 * topic. Focus on a link is read from the browser's text selection, so nothing here stores it.
 */
#include "help/HelpAccessibility.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Names of the dynamic properties that mark a widget for helpFactory; an unmarked widget is left
// to the other factories.
const char *const kHelpWindow = "zanforHelpWindow";
const char *const kTopicText = "zanforHelpTopicText";

// A link's place in the document, in character positions: it ends before start + length.
struct Link {
    int start = 0;
    int length = 0;
    QString href;
    QString text;
};

// The anchors of the shown topic, in reading order; a link drawn in several runs
// of formatting is one link.
QList<Link> linksOf(const QTextDocument &document)
{
    QList<Link> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            // Runs join only when they touch and share a target: a run at 10 of length 4 takes in
            // one at 14, but not one at 20. LinkAccessible::state() depends on this, as it
            // compares the selection with the whole link.
            if (!links.isEmpty() && links.last().href == format.anchorHref() &&
                links.last().start + links.last().length == fragment.position()) {
                links.last().length += fragment.length();
                links.last().text += fragment.text();
            } else {
                links << Link{fragment.position(), fragment.length(), format.anchorHref(), fragment.text()};
            }
        }
    }
    return links;
}

// Unites the caret rectangles at both positions. cursorRect answers in viewport coordinates, so
// the corner is mapped from the viewport and not from the browser's frame.
QRect screenRectOf(const QTextBrowser *browser, int start, int end)
{
    QTextCursor cursor(browser->document());
    cursor.setPosition(start);
    QRect rect = browser->cursorRect(cursor);
    cursor.setPosition(end);
    rect = rect.united(browser->cursorRect(cursor));
    return QRect(browser->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

class TopicTextAccessible;

// One link of the topic: named by its text; pressing it follows it as a click does.
class LinkAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LinkAccessible(QTextBrowser *browser, Link link) : mBrowser(browser), mLink(std::move(link)) {}

    // The guarded pointer turns null when the browser is destroyed. An assistive client may still
    // hold this interface then, which is why the methods that use the browser test it first.
    bool isValid() const override { return !mBrowser.isNull(); }
    // A link has no QObject behind it, so it is registered and looked up by its id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return mBrowser ? mBrowser->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(mBrowser); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? mLink.text.trimmed() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        return mBrowser ? screenRectOf(mBrowser, mLink.start, mLink.start + mLink.length) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.linked = true;
        if (mBrowser) {
            const QTextCursor cursor = mBrowser->textCursor();
            // Tabbing to a link makes the browser select its text; a selection that covers exactly
            // this link is therefore taken as focus.
            state.focused = mBrowser->hasFocus() && cursor.selectionStart() == mLink.start &&
                            cursor.selectionEnd() == mLink.start + mLink.length;
            state.invisible = !mBrowser->isVisible();
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Works through whatever is connected to anchorClicked; the browser's source is not set
        // here.
        if (mBrowser && name == pressAction())
            Q_EMIT mBrowser->anchorClicked(QUrl(mLink.href));
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTextBrowser> mBrowser;
    Link mLink;
};

// The topic as a document: its text readable through the text interface, its links
// as children. Named by the topic's title.
class TopicTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TopicTextAccessible(QTextBrowser *browser) : QAccessibleWidget(browser, QAccessible::Document)
    {
        // A reader asks for the children over and over; the links are found again
        // only once the topic's text changed.
        mWatch = QObject::connect(browser->document(), &QTextDocument::contentsChanged,
                                  [this] { mLinksCurrent = false; });
    }
    ~TopicTextAccessible() override
    {
        // The connection has no context object that would end it, and its lambda holds this, so it
        // must be cut before the object goes.
        QObject::disconnect(mWatch);
        forgetLinks();
    }

    int childCount() const override { return linkChildren().size(); }
    // value() gives null for an index outside the list, where at() would assert.
    QAccessibleInterface *child(int index) const override { return linkChildren().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return linkChildren().indexOf(const_cast<QAccessibleInterface *>(child));
    }
    // Used by announceFocusedLink to find the link that Tab has reached; null when the selection
    // matches none.
    QAccessibleInterface *focusChild() const override
    {
        for (QAccessibleInterface *link : linkChildren())
            if (link->state().focused)
                return link;
        return nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (QAccessibleInterface *link : linkChildren())
            if (link->rect().contains(x, y))
                return link;
        return nullptr;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // There is at most one selection, number 0; any other index, or no selection, gives the empty
    // range 0 to 0.
    void selection(int index, int *start, int *end) const override
    {
        const QTextCursor cursor = browser()->textCursor();
        *start = index == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
        *end = index == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor cursor = browser()->textCursor();
        // Clearing drops the anchor only, so the caret stays where it was.
        cursor.clearSelection();
        browser()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override
    {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamp(start));
        // The first call placed the anchor and this one moves just the caret, so the range between
        // them becomes selected.
        cursor.setPosition(clamp(end), QTextCursor::KeepAnchor);
        browser()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return browser()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamp(position));
        browser()->setTextCursor(cursor);
    }
    QString text(int start, int end) const override
    {
        const QString all = plainText();
        start = std::clamp(start, 0, int(all.size()));
        // A negative end means the end of the text, and an end before start gives an empty string.
        // With 10 characters, (4, -1) reads from 4 to the end and (8, 3) reads nothing.
        end = end < 0 ? int(all.size()) : std::clamp(end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    using QAccessibleWidget::text;
    int characterCount() const override { return int(plainText().size()); }
    QRect characterRect(int offset) const override
    {
        // At the end of the text both positions clamp to the same value, and the result is the
        // caret's own rectangle.
        return screenRectOf(browser(), clamp(offset), clamp(offset + 1));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = browser()->viewport()->mapFromGlobal(point);
        // cursorForPosition would give the nearest position even for a point outside, so such
        // points are sorted out first.
        if (!browser()->viewport()->rect().contains(local))
            return -1;
        return browser()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int start, int end) override
    {
        // The end is scrolled into view before the start, so that the start is what remains
        // visible when the passage is taller than the view. The caret is left at the start and any
        // selection is lost.
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamp(end));
        browser()->setTextCursor(cursor);
        browser()->ensureCursorVisible();
        cursor.setPosition(clamp(start));
        browser()->setTextCursor(cursor);
        browser()->ensureCursorVisible();
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = offset;
        *end = offset;
        // No formatting is reported: the attributes are empty and so is the range they cover.
        return {};
    }

private:
    // The cast holds because the constructor takes nothing but a QTextBrowser.
    QTextBrowser *browser() const { return static_cast<QTextBrowser *>(widget()); }
    // One character per document position: paragraph breaks become new lines.
    QString plainText() const { return browser()->document()->toPlainText(); }
    int clamp(int position) const { return std::clamp(position, 0, characterCount()); }

    // Made again when the shown topic's text has changed since they were made.
    QList<QAccessibleInterface *> linkChildren() const
    {
        if (!mLinksCurrent) {
            // The old links go first, since their positions belong to the earlier text.
            forgetLinks();
            // Registering hands each new interface to QAccessible's cache, which owns it from then
            // on; only the ids are kept here, and forgetLinks() deletes through them.
            for (const Link &link : linksOf(*browser()->document()))
                mLinkIds << QAccessible::registerAccessibleInterface(new LinkAccessible(browser(), link));
            mLinksCurrent = true;
        }
        QList<QAccessibleInterface *> children;
        for (QAccessible::Id id : mLinkIds)
            children << QAccessible::accessibleInterface(id);
        return children;
    }
    void forgetLinks() const
    {
        for (QAccessible::Id id : mLinkIds)
            QAccessible::deleteAccessibleInterface(id);
        mLinkIds.clear();
    }

    // Mutable because const queries such as childCount() refresh the links. The flag starts false,
    // so the first query builds them.
    mutable QList<QAccessible::Id> mLinkIds;
    mutable bool mLinksCurrent = false;
    QMetaObject::Connection mWatch;
};

QAccessibleInterface *helpFactory(const QString &key, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Qt asks with the object's own class name first and then with those of its base classes; only
    // the first is answered.
    if (!widget || key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (widget->property(kHelpWindow).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (auto *browser = qobject_cast<QTextBrowser *>(widget);
        browser && browser->property(kTopicText).toBool())
        return new TopicTextAccessible(browser);
    return nullptr;
}

// When Tab moves onto a link, a screen reader is told that link has the focus.
void announceFocusedLink(QTextBrowser *browser)
{
    // The call comes a moment after the key, and the focus may have left the browser by then.
    if (!QAccessible::isActive() || !browser->hasFocus())
        return;
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(browser);
    if (QAccessibleInterface *link = text ? text->focusChild() : nullptr) {
        QAccessibleEvent event(link, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// Watches the browser's keys without consuming them. As the browser's child it is deleted with it,
// so the plain pointer does not outlive its target.
class LinkKeys final : public QObject {
public:
    explicit LinkKeys(QTextBrowser *browser) : QObject(browser), mBrowser(browser)
    {
        browser->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // The filter sees the key before the browser does. The zero timer waits until the
            // event loop runs again, when the selection has moved to the new link.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                QTimer::singleShot(0, this, [this] { announceFocusedLink(mBrowser); });
        }
        return false;
    }

private:
    QTextBrowser *mBrowser;
};

} // namespace

// Meant to be called once for each window: every call adds another key filter, and two would
// announce each link twice.
void useHelpAccessibility(QWidget *window, QTextBrowser *topicText)
{
    // The static makes the installation happen once, however many help windows are opened.
    static const bool installed = [] {
        QAccessible::installFactory(helpFactory);
        return true;
    }();
    (void)installed;
    for (auto [widget, marker] :
         {std::pair<QWidget *, const char *>{window, kHelpWindow}, {topicText, kTopicText}}) {
        // The marker has to be set before the query below, which may itself create the interface
        // through the factory.
        widget->setProperty(marker, true);
        // An interface made before the marker (a title set while a reader listens)
        // gives way to the factory's.
        QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget);
        const bool ours = widget == window ? existing && existing->role() == QAccessible::Window
                                           : dynamic_cast<TopicTextAccessible *>(existing) != nullptr;
        // Once the old interface is deleted, the next query goes to the factory again and finds
        // the marker.
        if (existing && !ours)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
    // Tab moves the browser's cursor onto the next link without a word: its highlighted
    // signal is for the pointer (and for keypads). Once the key is handled, the link
    // that has the cursor is announced.
    new LinkKeys(topicText);
}

void announceTopic(QTextBrowser *topicText, const QString &title)
{
    // The name is set even when no reader is active, so that one started later finds the current
    // title.
    topicText->setAccessibleName(title);
    if (!QAccessible::isActive() || !topicText->hasFocus())
        return;
    // The caret moved to the start meanwhile; the focus comes last so that it is read.
    QAccessibleEvent event(topicText, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}
