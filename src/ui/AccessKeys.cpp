/*
 * Takes over the shortcut events of a window's buttons and frames to decide what their access keys
 * do. A filter on each captioned control catches the event and looks up the visible controls that
 * share the key. A single owner goes to press(), which focuses and clicks; several go to
 * focusNext(), which only moves the focus along the tab chain.
 */
#include "ui/AccessKeys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QShortcutEvent>

#include <algorithm>

namespace {

// Other widgets give an empty caption and so no mnemonic; a label's access key is therefore left
// to the toolkit.
QString captionOf(const QWidget *control)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (const auto *frame = qobject_cast<const QGroupBox *>(control))
        return frame->title();
    return {};
}

class AccessKeys final : public QObject {
public:
    // Being a child of the window, the filter is destroyed with it. Controls added later get no
    // filter.
    explicit AccessKeys(QWidget *window) : QObject(window), mWindow(window)
    {
        for (QWidget *control : window->findChildren<QWidget *>())
            if (!QKeySequence::mnemonic(captionOf(control)).isEmpty())
                control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        const QKeySequence key = static_cast<QShortcutEvent *>(event)->key();
        QList<QWidget *> owners;
        // Looked up afresh at each press, since visibility and captions can change. A disabled
        // control still counts as an owner, so a key it shares with an enabled one moves the focus
        // and clicks nothing.
        for (QWidget *control : mWindow->findChildren<QWidget *>())
            if (control->isVisible() && QKeySequence::mnemonic(captionOf(control)) == key)
                owners << control;
        if (owners.size() == 1)
            press(owners.constFirst());
        else
            focusNext(owners);
        // Consumed even when nothing was done, or the button would also act on the shortcut in its
        // own way.
        return true;
    }

private:
    // The window's controls in tab order.
    QList<QWidget *> tabChain() const
    {
        QList<QWidget *> chain;
        // The focus chain is a ring, so the walk ends on coming back to the window.
        for (QWidget *w = mWindow->nextInFocusChain(); w && w != mWindow; w = w->nextInFocusChain())
            chain << w;
        return chain;
    }

    // Where an access key leads: the control, or for a frame the first control in it.
    QWidget *focusTarget(QWidget *owner) const
    {
        if (!qobject_cast<QGroupBox *>(owner))
            return owner;
        for (QWidget *w : tabChain())
            if (owner->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                return w;
        return nullptr;
    }

    void press(QWidget *owner) const
    {
        QWidget *target = focusTarget(owner);
        // The target is null for a frame that holds no control reachable by Tab.
        if (!target || !target->isEnabled())
            return;
        target->setFocus(Qt::ShortcutFocusReason);
        // The owner is tested, not the target: a frame's key focuses its first control but does
        // not click it, even if that is a button.
        if (auto *button = qobject_cast<QAbstractButton *>(owner))
            button->click();
    }

    // To the first of the owners' targets after the focus in tab order that can take
    // it, round to the start.
    void focusNext(const QList<QWidget *> &owners) const
    {
        const QList<QWidget *> chain = tabChain();
        QList<QWidget *> targets;
        // Two owners can lead to the same control, as a frame and the first button in it do; it is
        // listed once, or a press could appear to do nothing.
        for (QWidget *owner : owners)
            if (QWidget *target = focusTarget(owner); target && !targets.contains(target))
                targets << target;
        std::sort(targets.begin(), targets.end(),
                  [&chain](QWidget *a, QWidget *b) { return chain.indexOf(a) < chain.indexOf(b); });
        // This is -1 when no control in the chain has the focus, and the search then starts at the
        // first target.
        const qsizetype focusAt = chain.indexOf(mWindow->focusWidget());
        const auto after = std::find_if(targets.cbegin(), targets.cend(),
                                        [&](QWidget *t) { return chain.indexOf(t) > focusAt; });
        // With targets at 2, 5 and 9 and the focus at 5, start is 2, the target at 9; with the
        // focus at 9 none follows and start is 0.
        const qsizetype start = after == targets.cend() ? 0 : after - targets.cbegin();
        // Each target is tried once, wrapping by the modulo: from start 2 of 3 the order is 2, 0,
        // 1. Disabled ones are passed over, and if all are disabled the focus stays.
        for (qsizetype i = 0; i < targets.size(); ++i) {
            QWidget *target = targets[(start + i) % targets.size()];
            if (target->isEnabled()) {
                target->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        }
    }

    QWidget *mWindow;
};

} // namespace

void useAccessKeys(QWidget *window) { new AccessKeys(window); }
