#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QString>
#include <QTimer>

namespace {

const char *const kFooter = "zanforFooter";

// Asked for each class of an object, most derived first: only a notice's own class
// gets the footer, and every other object keeps the toolkit's interface.
QAccessibleInterface *footerFactory(const QString &key, QObject *object)
{
    if (auto *note = qobject_cast<QWidget *>(object);
        note && note->property(kFooter).toBool() && key == QLatin1String(object->metaObject()->className()))
        return new QAccessibleWidget(note, QAccessible::Footer);
    return nullptr;
}

class CurrentItemAnnouncer final : public QObject {
public:
    explicit CurrentItemAnnouncer(QAbstractItemView *list) : QObject(list), mList(list)
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            // After the toolkit's own events for the list.
            QTimer::singleShot(0, this, [this] { announce(); });
        return false;
    }

private:
    void announce()
    {
        const QModelIndex current = mList->currentIndex();
        if (!mList->hasFocus() || !current.isValid() || !QAccessible::isActive())
            return;
        QAccessibleEvent event(mList, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }

    QAbstractItemView *mList;
};

// The box whose focus-in is being handled, while it is; its caret's events are held
// back meanwhile.
const QObject *gBoxTakingFocus = nullptr;
// The handler that was installed before, if any, while the box's is.
QAccessible::UpdateHandler gNextHandler = nullptr;

bool isCaretEvent(QAccessible::Event type)
{
    return type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged;
}

// Hands each event on as updateAccessibility would without this handler, but the
// caret's of a box taking the focus.
void withoutFocusCaret(QAccessibleEvent *event)
{
    if (gBoxTakingFocus && event->object() == gBoxTakingFocus && isCaretEvent(event->type()))
        return;
    if (gNextHandler)
        return gNextHandler(event);
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

class FocusWithoutCaret final : public QObject {
public:
    explicit FocusWithoutCaret(QWidget *box) : QObject(box), mBox(box) { box->installEventFilter(this); }

protected:
    // A box taking the focus by Tab selects its text, and the toolkit reports the caret
    // (and the selection) before the focus. A reader follows the caret silently and then
    // takes the focus for one it already has: only "tab" is heard. Without those caret
    // events the focus is news, and the box is read with its caption and text; the
    // reader asks for the caret and the selection itself.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || gBoxTakingFocus || !QAccessible::isActive())
            return false;
        gBoxTakingFocus = mBox;
        gNextHandler = QAccessible::installUpdateHandler(withoutFocusCaret);
        const bool handled = static_cast<QObject *>(mBox)->event(event);
        QAccessible::installUpdateHandler(gNextHandler);
        gNextHandler = nullptr;
        gBoxTakingFocus = nullptr;
        return handled;
    }

private:
    QWidget *mBox;
};

void installFooterFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(footerFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

void announceCurrentItemOnFocus(QAbstractItemView *list) { new CurrentItemAnnouncer(list); }

void announceFocusBeforeCaret(QWidget *box) { new FocusWithoutCaret(box); }

void presentAsFooter(QLabel *note)
{
    installFooterFactory();
    note->setProperty(kFooter, true);
    note->setAccessibleName(note->text());
    // An interface made before (its text set while a reader listens) gives way.
    if (QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(note);
        existing && existing->role() != QAccessible::Footer)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

QString nameFromCaption(const QString &caption)
{
    QString name;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    if (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}
