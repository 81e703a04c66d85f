#include "platform/display/X11Startup.h"

#include "platform/display/X11Basics.h"

#include <QByteArray>

#include <xcb/xcb.h>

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
        const auto found = internAtoms(connection, names);
        return Atoms{found[0], found[1], found[2], found[3], found[4], found[5], found[6]};
    }();
    return interned;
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

// The window where the toolkit keeps the user time of window: a window of its own
// that _NET_WM_USER_TIME_WINDOW names, else the window itself.
xcb_window_t userTimeWindowOf(xcb_connection_t *connection, xcb_window_t window)
{
    return windowInReply(
        connection,
        xcb_get_property(connection, 0, window, atoms(connection).userTimeWindow, XCB_ATOM_WINDOW, 0, 1),
        window);
}

} // namespace

// The message goes to the root window in pieces of 20 bytes.
void sendStartupRemove(xcb_connection_t *connection, uint32_t window, const QByteArray &id)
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

void setStartupId(xcb_connection_t *connection, uint32_t id, const QByteArray &startupId)
{
    if (startupId.isEmpty())
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms(connection).startupId,
                        atoms(connection).utf8String, 8, static_cast<uint32_t>(startupId.size()),
                        startupId.constData());
}

void requestActivation(xcb_connection_t *connection, uint32_t window, uint32_t time)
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

void setUserTime(xcb_connection_t *connection, uint32_t window, uint32_t time)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, userTimeWindowOf(connection, window),
                        atoms(connection).userTime, XCB_ATOM_CARDINAL, 32, 1, &time);
}
