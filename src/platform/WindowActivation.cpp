#include "platform/WindowActivation.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

struct Atoms {
    xcb_atom_t startupId = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t serverTime = XCB_ATOM_NONE; ///< a property of our own, changed to learn the time
    xcb_atom_t startupInfoBegin = XCB_ATOM_NONE;
    xcb_atom_t startupInfo = XCB_ATOM_NONE;
};

// Asked for once, all in one round trip: a name keeps its atom as long as the
// server runs, and a long-running Zanfor keeps its one connection.
const Atoms &atoms(xcb_connection_t *connection)
{
    static const Atoms interned = [connection] {
        const char *const names[] = {"_NET_STARTUP_ID", "UTF8_STRING", "_ZANFOR_SERVER_TIME",
                                     "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"};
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
        return Atoms{found[0], found[1], found[2], found[3], found[4]};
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

// The toolkit keeps the time of the last event it read and stamps a window it maps
// with it. A change to a property of the window's own comes back with the server's
// present time, and the toolkit takes that time on when it reads the change.
class ServerTimeWait final : public QObject, public QAbstractNativeEventFilter {
public:
    ServerTimeWait(xcb_window_t window, xcb_atom_t atom, std::function<void()> then)
        : mWindow(window), mAtom(atom), mThen(std::move(then))
    {
        qApp->installNativeEventFilter(this);
        // Should the change never come back, the window is shown all the same.
        QTimer::singleShot(250, this, [this] { finish(); });
    }
    ~ServerTimeWait() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        if (change->window == mWindow && change->atom == mAtom)
            // Once the toolkit has handled the event itself.
            QTimer::singleShot(0, this, [this] { finish(); });
        return false;
    }

private:
    void finish()
    {
        if (!mThen)
            return;
        const std::function<void()> then = std::move(mThen);
        mThen = nullptr;
        deleteLater();
        then();
    }

    xcb_window_t mWindow;
    xcb_atom_t mAtom;
    std::function<void()> mThen;
};

} // namespace

void showAsStartedProgram(QWidget *window, const QByteArray &startupId)
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        window->show();
        window->activateWindow();
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (!startupId.isEmpty()) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms(connection).startupId,
                            atoms(connection).utf8String, 8, static_cast<uint32_t>(startupId.size()),
                            startupId.constData());
    }
    const xcb_atom_t probe = atoms(connection).serverTime;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, probe, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    QPointer<QWidget> target = window;
    new ServerTimeWait(id, probe, [target, connection, id, startupId] {
        if (!target)
            return;
        target->show();
        target->activateWindow();
        if (!startupId.isEmpty())
            sendStartupRemove(connection, id, startupId);
    });
}
