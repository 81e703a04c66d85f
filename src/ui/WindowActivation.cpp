#include "ui/WindowActivation.h"

#include "platform/display/Display.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

namespace {

struct Atoms {
    xcb_atom_t startupId = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t startupInfoBegin = XCB_ATOM_NONE;
    xcb_atom_t startupInfo = XCB_ATOM_NONE;
    xcb_atom_t userTime = XCB_ATOM_NONE;
    xcb_atom_t userTimeWindow = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
};

// Asked for once, all in one round trip: a name keeps its atom as long as the
// server runs, and a long-running Zanfor keeps its one connection.
const Atoms &atoms(xcb_connection_t *connection)
{
    static const Atoms interned = [connection] {
        const char *const names[] = {"_NET_STARTUP_ID",   "UTF8_STRING",       "_NET_STARTUP_INFO_BEGIN",
                                     "_NET_STARTUP_INFO", "_NET_WM_USER_TIME", "_NET_WM_USER_TIME_WINDOW",
                                     "_NET_ACTIVE_WINDOW"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i)
            cookies[i] =
                xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
        xcb_atom_t found[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            found[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
        return Atoms{found[0], found[1], found[2], found[3], found[4], found[5], found[6]};
    }();
    return interned;
}

xcb_window_t rootOf(xcb_connection_t *connection)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A value of a startup-notification message, quoted so that blanks, quotes and
// backslashes in it survive.
QByteArray quotedValue(const QByteArray &value)
{
    QByteArray quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Ends the desktop's launch feedback for id, as a program does once its first
// window is up: the message goes to the root window in pieces of 20 bytes.
void sendStartupRemove(xcb_connection_t *connection, xcb_window_t window, const QByteArray &id)
{
    const xcb_window_t root = rootOf(connection);
    const xcb_atom_t begin = atoms(connection).startupInfoBegin;
    const xcb_atom_t more = atoms(connection).startupInfo;
    if (root == XCB_WINDOW_NONE || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    const QByteArray message = "remove: ID=" + quotedValue(id);
    const qsizetype length = message.size() + 1; // the NUL ends it
    for (qsizetype at = 0; at < length; at += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = at == 0 ? begin : more;
        for (qsizetype i = 0; i < 20 && at + i < message.size(); ++i)
            event.data.data8[i] = static_cast<uint8_t>(message[at + i]);
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

xcb_connection_t *xConnection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void setStartupId(xcb_connection_t *connection, xcb_window_t id, const QByteArray &startupId)
{
    if (startupId.isEmpty())
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms(connection).startupId,
                        atoms(connection).utf8String, 8, static_cast<uint32_t>(startupId.size()),
                        startupId.constData());
}

// The window where the toolkit keeps the user time of window: a window of its own
// that _NET_WM_USER_TIME_WINDOW names, else the window itself.
xcb_window_t userTimeWindowOf(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, atoms(connection).userTimeWindow, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    xcb_window_t found = window;
    if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&found, xcb_get_property_value(reply), sizeof found);
    std::free(reply);
    return found;
}

// Asks the window manager to activate window as a direct action of the user's, which
// a press of the hotkey is: the toolkit's own request says "an application", which a
// window manager that prevents focus stealing (herbstluftwm) only marks urgent.
void requestActivation(xcb_connection_t *connection, xcb_window_t window, xcb_timestamp_t time)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atoms(connection).activeWindow;
    event.data.data32[0] = 2; // source: a direct action of the user
    event.data.data32[1] = time;
    xcb_send_event(connection, 0, rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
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
            if (!windowManagerRuns(mConnection))
                focusWindow(mConnection, static_cast<uint32_t>(mWindow->winId()));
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
    QPointer<QWidget> target = window;
    afterServerTime(connection, id, [target, connection, id, startupId](xcb_timestamp_t time) {
        if (!target)
            return;
        if (QWindow *native = target->windowHandle(); native && !target->isVisible())
            mapAhead(native, target->geometry(), connection, time);
        target->show();
        target->activateWindow();
        if (!startupId.isEmpty())
            sendStartupRemove(connection, id, startupId);
        // The toolkit's own request says "an application", which kwin_x11 at its high
        // focus stealing prevention only marks urgent for a new window: once the
        // window manager has the window, it is asked again as the bring-back asks, for
        // a direct action of the user's at the time of the press.
        if (time != 0)
            new WhenViewable(target, [connection, id, time] {
                requestActivation(connection, id, time);
                xcb_flush(connection);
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
        if (time != 0) {
            const uint32_t value = time;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, userTimeWindowOf(connection, id),
                                atoms(connection).userTime, XCB_ATOM_CARDINAL, 32, 1, &value);
        }
        target->raise();
        requestActivation(connection, id, time);
        if (!startupId.isEmpty())
            sendStartupRemove(connection, id, startupId);
        xcb_flush(connection);
    });
}

void askServerTimeAhead(QWidget *window)
{
    xcb_connection_t *connection = xConnection();
    if (!connection || !window || !window->internalWinId())
        return;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    // Sent first: their answers are there by the time's.
    readAheadForMap(connection, id);
    askServerTime(connection, id);
}
