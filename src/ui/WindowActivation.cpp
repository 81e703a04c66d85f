#include "ui/WindowActivation.h"

#include "platform/display/Display.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace {

// Looked up once (the lookup is dearer than a show's own requests): the toolkit's
// connection lasts as long as the application.
xcb_connection_t *xConnection()
{
    static xcb_connection_t *const connection = [] {
        const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }();
    return connection;
}

// Asks the compositor to activate a shown window with the asker's token.
TokenActivation activateWithToken(QWidget *window, const QByteArray &token)
{
    return activateWindowWithToken(window->windowHandle(), token);
}

// A compositor lets no window take the focus without a token it honours, but it gives
// the focus to a window that is mapped afresh. The native window goes and comes back,
// not the widget: a dialog that is hidden ends its modal loop.
void mapAfresh(QWindow *native)
{
    native->setVisible(false);
    native->setVisible(true);
}

// A compositor that does not honour a token (stale, spent, or given to a program that
// had no focus) says nothing: the keyboard simply does not come. Without it soon, the
// window is mapped afresh as without a token.
constexpr int kKeyboardWaitMs = 100;
void mapAfreshUnlessFocused(QWindow *native)
{
    QTimer::singleShot(kKeyboardWaitMs, native, [native] {
        if (native->isVisible() && !native->isActive())
            mapAfresh(native);
    });
}

// Gives the keyboard to a window once it is viewable (the toolkit's Expose), and to
// the one below a dialog when the dialog goes, as a window manager would.
class FocusWithoutManager final : public QObject {
public:
    FocusWithoutManager(QWidget *window, xcb_connection_t *connection)
        : QObject(window), mWindow(window), mConnection(connection)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWindow && event->type() == QEvent::Show) {
            mPending = true;
            if (QWindow *native = mWindow->windowHandle(); native && native != mNative) {
                mNative = native;
                native->installEventFilter(this);
            }
        } else if (watched == mWindow && event->type() == QEvent::Hide) {
            mPending = false;
            QWidget *below = mWindow->parentWidget() ? mWindow->parentWidget()->window() : nullptr;
            if (below && below->isVisible() && !windowManagerRuns(mConnection))
                focusWindow(mConnection, static_cast<uint32_t>(below->winId()));
        } else if (watched == mNative && event->type() == QEvent::Expose && mPending &&
                   mNative->isExposed()) {
            mPending = false;
            if (!windowManagerRuns(mConnection)) {
                focusWindow(mConnection, static_cast<uint32_t>(mWindow->winId()));
                // Before the frame this Expose paints: the focused control and the
                // active colours are in it, as in every later one.
                takeActivationAhead(mNative);
            }
        }
        return false;
    }

private:
    QWidget *mWindow;
    xcb_connection_t *mConnection;
    QPointer<QWindow> mNative;
    bool mPending = false;
};

// Runs then once window is viewable (the toolkit's first Expose of it), and goes; or
// goes with the window, or after a while without one.
class WhenViewable final : public QObject {
public:
    WhenViewable(QWidget *window, std::function<void()> then) : QObject(window), mThen(std::move(then))
    {
        QWindow *native = window->windowHandle();
        if (!native) {
            deleteLater();
            return;
        }
        mNative = native;
        native->installEventFilter(this);
        QTimer::singleShot(2000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mNative && event->type() == QEvent::Expose && mNative->isExposed() && mThen) {
            const std::function<void()> then = std::move(mThen);
            mThen = nullptr;
            mNative->removeEventFilter(this);
            deleteLater();
            then();
        }
        return false;
    }

private:
    QPointer<QWindow> mNative;
    std::function<void()> mThen;
};

// The toolkit's backing store waits for the server to have read its last image before
// anything is painted into it again, in a round trip at the next paint: for a window
// kept hidden for its next show, that wait is made when it is hidden, not at the first
// frame of the next show.
class SettleWhenHidden final : public QObject {
public:
    explicit SettleWhenHidden(QWidget *window) : QObject(window), mWindow(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [this] { settle(); });
        return false;
    }

private:
    void settle()
    {
        QBackingStore *store = mWindow->backingStore();
        if (mWindow->isVisible() || !store || !store->handle())
            return;
        store->beginPaint(QRegion(QRect(QPoint(), store->size())));
        store->endPaint();
    }

    QWidget *mWindow;
};

const char *const kSettlesWhenHidden = "zanforSettlesWhenHidden";

} // namespace

void closeGivingParentFocus(QWidget *dialog, const std::function<void()> &close)
{
    QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!isWaylandWindow(dialog->windowHandle()) || !parent || !parent->isVisible() ||
        !dialog->isActiveWindow()) {
        close();
        return;
    }
    // A compositor gives the focus back to a window of the program's own only for a
    // token it gave for the user's input on the window that has the keyboard: asked
    // while the dialog is still there.
    const ActivationToken token = activationTokenForWindow(dialog->windowHandle());
    const QPointer<QWidget> target = parent;
    close();
    if (!target || !target->isVisible() || !target->windowHandle())
        return;
    if (token.outcome == TokenActivation::Requested)
        (void)activateWithToken(target, token.token);
    // Also where the compositor offers no activation (weston), which may give the focus
    // to the parent by itself.
    mapAfreshUnlessFocused(target->windowHandle());
}

void takeFocusWithoutWindowManager(QWidget *window)
{
    if (xcb_connection_t *connection = xConnection())
        new FocusWithoutManager(window, connection);
}

void showAsStartedProgram(QWidget *window, const QByteArray &startupId, const QByteArray &activationToken)
{
    xcb_connection_t *connection = xConnection();
    if (!connection) {
        window->show();
        // Without a token, or one the compositor cannot be asked with, the toolkit asks
        // as it can; a compositor focuses a window mapped afresh all the same.
        if (activationToken.isEmpty() ||
            activateWithToken(window, activationToken) != TokenActivation::Requested)
            window->activateWindow();
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    setStartupId(connection, id, startupId);
    paintShownWindowsAtTheirExpose();
    if (!window->property(kSettlesWhenHidden).toBool()) {
        window->setProperty(kSettlesWhenHidden, true);
        new SettleWhenHidden(window);
    }
    QPointer<QWidget> target = window;
    afterServerTime(connection, id, [target, connection, id, startupId](xcb_timestamp_t time) {
        if (!target)
            return;
        if (QWindow *native = target->windowHandle(); native && !target->isVisible()) {
            mapAhead(native, target->geometry(), connection, time);
            // Sent now, not with the toolkit's first request of its show: the widgets'
            // own show work comes first there, and takes longer than the map's way.
            xcb_flush(connection);
        }
        target->show();
        // The toolkit's own request for the keyboard waits for the server at the map,
        // and says "an application", which kwin_x11 at its high focus stealing
        // prevention only marks urgent for a new window. Once the window manager has
        // the window, it is asked as the bring-back asks, for a direct action of the
        // user's at the time of the press; with no window manager the window takes the
        // keyboard itself once viewable (takeFocusWithoutWindowManager). The toolkit
        // asks only when the time is not known.
        const bool managed = windowManagerRuns(connection);
        if (time == 0 && managed)
            target->activateWindow();
        if (!startupId.isEmpty())
            sendStartupRemove(connection, id, startupId);
        if (time != 0 && managed)
            new WhenViewable(target, [target, connection, id, time] {
                requestActivation(connection, id, time);
                xcb_flush(connection);
                // Before the frame this Expose paints, as with no window manager; the
                // window manager's answer comes after it.
                if (target && target->windowHandle())
                    takeActivationAhead(target->windowHandle(), connection);
            });
    });
}

void bringBackAsStartedProgram(QWidget *window, const QByteArray &startupId,
                               const QByteArray &activationToken)
{
    xcb_connection_t *connection = xConnection();
    if (!connection) {
        QWindow *native = window->windowHandle();
        if (!native) {
            window->raise();
            window->activateWindow();
            return;
        }
        if (!activationToken.isEmpty()) {
            window->raise();
            if (activateWithToken(window, activationToken) == TokenActivation::Requested) {
                mapAfreshUnlessFocused(native);
                return;
            }
        }
        // Without a token, or without the protocol to send one (weston).
        mapAfresh(native);
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    setStartupId(connection, id, startupId);
    QPointer<QWidget> target = window;
    afterServerTime(connection, id, [target, connection, id, startupId](xcb_timestamp_t time) {
        if (!target)
            return;
        // A window manager that keeps focus from windows the user has not used lately
        // compares this time with the other windows': the press is the latest use.
        if (time != 0)
            setUserTime(connection, id, time);
        target->raise();
        requestActivation(connection, id, time);
        if (!startupId.isEmpty())
            sendStartupRemove(connection, id, startupId);
        xcb_flush(connection);
    });
}

void prepareShowAhead(QWidget *window)
{
    xcb_connection_t *connection = xConnection();
    if (!connection || !window || !window->internalWinId())
        return;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    knowWhetherWindowManagerRuns(connection);
    readAheadForMap(connection, id);
    learnServerClock(connection, id);
}

void askServerTimeAhead(QWidget *window)
{
    xcb_connection_t *connection = xConnection();
    if (!connection || !window || !window->internalWinId())
        return;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    // Sent first: their answers are there by the time the map needs them.
    askWhetherWindowManagerRuns(connection);
    readSizeHintsAhead(connection, id);
    askServerTime(connection, id);
}
