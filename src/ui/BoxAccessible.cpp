/*
 * Gives line edits an accessibility interface of their own, which Qt obtains through a factory
 * that is installed once. The interface keeps no copy of anything: each query reads the box as it
 * is at that moment. Queries about the text go through one function that masks passwords, so the
 * count, the ranges and the character positions agree with each other. The three editing calls end
 * in a single replacement routine, which works on the real text instead.
 */
#include "ui/BoxAccessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

class TextBoxAccessible final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: each base class lies at its own
        // address inside the object, and the caller casts the pointer straight back to the
        // interface it asked for.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !box()->isReadOnly();
        state.readOnly = box()->isReadOnly();
        state.selectableText = true;
        // Any echo mode but Normal counts as a password, the same test that decides whether
        // shownText gives the real text.
        state.passwordEdit = box()->echoMode() != QLineEdit::Normal;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        // An empty box falls through to the base class, as do the other kinds of text.
        if (kind == QAccessible::Value && !shownText().isEmpty())
            return shownText();
        QString said = QAccessibleWidget::text(kind);
        // The placeholder serves as the description only where none was set, so an explicit
        // description wins.
        if (said.isEmpty() && kind == QAccessible::Description)
            said = box()->placeholderText();
        return said;
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind == QAccessible::Value)
            box()->setText(text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    // Text
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // The end position is a valid offset, since the caret can stand there: for "Terminal",
        // offsets 0 to 8 give the run 0 to 8, while -1 or 9 gives the empty run 0 to 0.
        if (offset < 0 || offset > *endOffset)
            *startOffset = *endOffset = 0;
        return {};
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    QRect characterRect(int offset) const override
    {
        // The box's text starts at its contents' left edge, inside the frame and the
        // toolkit's margin of 2 pixels; a box scrolled sideways is not followed.
        QStyleOptionFrame option;
        option.initFrom(box());
        option.lineWidth = box()->hasFrame() ? box()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect contents = box()->style()->subElementRect(QStyle::SE_LineEditContents, &option, box());
        const QFontMetrics metrics(box()->font());
        const QString text = shownText();
        const int left =
            contents.left() + box()->textMargins().left() + 2 + metrics.horizontalAdvance(text.left(offset));
        // At the offset just past the last character there is nothing to measure, so the rectangle
        // has no width and marks where the text ends.
        const int width = offset < text.size() ? metrics.horizontalAdvance(text.at(offset)) : 0;
        const QRect local(left, contents.top(), width, contents.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, so only index 0 can name one; for others both
        // offsets stay at the 0 set above.
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        // The end offset is exclusive and mid wants a length: 0 to 4 of "Terminal" gives "Term".
        // An end beyond the text is cut off by mid.
        return shownText().mid(startOffset, endOffset - startOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // The box takes a start and a length, so offsets 2 to 5 select 3 characters. addSelection
        // comes here too, and therefore replaces an existing selection.
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText().size()); }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // Moving the caret is how a box brings a part of its text into view.
        box()->setCursorPosition(endIndex);
        // The start is visited last, so it is the part left in view when the substring is wider
        // than the box.
        box()->setCursorPosition(startIndex);
    }

    // Editable text
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // QLineEdit::setText changes a read-only box as well, so the refusal has to be made here;
        // deleteText and insertText rely on it.
        if (box()->isReadOnly())
            return;
        // Starts from the real text, not shownText: otherwise editing a password would write the
        // mask characters into the box.
        QString now = box()->text();
        now.replace(startOffset, endOffset - startOffset, text);
        box()->setText(now);
        // setText leaves the caret at the end, so it is put back behind the new text. Replacing 0
        // to 4 of "Terminal" with "x" gives "xinal" with the caret at 1; an insertion is the same
        // with equal offsets, and a deletion with empty text.
        box()->setCursorPosition(startOffset + int(text.size()));
    }

private:
    // The constructor takes nothing but a QLineEdit, so the cast needs no check.
    QLineEdit *box() const { return static_cast<QLineEdit *>(object()); }

    // What the box shows: its text, or a mask of the same length for a password.
    QString shownText() const
    {
        switch (box()->echoMode()) {
        case QLineEdit::Normal:
            return box()->text();
        case QLineEdit::NoEcho:
            return {};
        default:
            return QString(box()->text().size(), QChar(0x2022));
        }
    }
};

// Asked for each class of an object, most derived first; a spin box's inner box is
// read through its spin box, as the toolkit does.
QAccessibleInterface *textBoxFactory(const QString &key, QObject *object)
{
    // Because base classes are asked for too, a subclass of QLineEdit also arrives under this key.
    // A null answer leaves the object to Qt's other factories.
    if (key != QLatin1String("QLineEdit") || object->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    auto *box = qobject_cast<QLineEdit *>(object);
    return box ? new TextBoxAccessible(box) : nullptr;
}

} // namespace

void presentTextBoxesWhole()
{
    // The initialiser of a static local runs on the first call only, so calling this again
    // installs nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(textBoxFactory);
        return true;
    }();
    (void)installed;
}
