#include "platform/display/X11MapAhead.h"

#include "platform/display/X11Basics.h"
#include "platform/display/X11Frames.h"

#include <QRect>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

struct MapAtoms {
    xcb_atom_t clientLeader = XCB_ATOM_NONE;
    xcb_atom_t userTime = XCB_ATOM_NONE;
    xcb_atom_t userTimeWindow = XCB_ATOM_NONE;
};

// Asked for once, in one round trip, while nobody waits for a window: names keep
// their atoms as long as the server runs.
const MapAtoms &mapAtoms(xcb_connection_t *connection)
{
    static const MapAtoms interned = [connection] {
        const char *const names[] = {"WM_CLIENT_LEADER", "_NET_WM_USER_TIME", "_NET_WM_USER_TIME_WINDOW"};
        const auto found = internAtoms(connection, names);
        return MapAtoms{found[0], found[1], found[2]};
    }();
    return interned;
}

// The questions asked ahead for one window, whose answers are read at its show.
struct Asked {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_get_property_cookie_t clientLeader{};
    xcb_get_property_cookie_t userTimeWindow{};
};

Asked &asked()
{
    static Asked questions;
    return questions;
}

// As the toolkit decides: dialogs and the like are transients of their parent
// window, or without one of the program's leader window, so that a window manager
// keeps them over the program's other windows; other windows are transients of none.
bool isTransientType(Qt::WindowType type)
{
    return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool || type == Qt::SplashScreen ||
           type == Qt::ToolTip || type == Qt::Drawer || type == Qt::Popup;
}

} // namespace

void readAheadForMap(xcb_connection_t *connection, uint32_t window)
{
    const MapAtoms &atoms = mapAtoms(connection);
    Asked &questions = asked();
    if (questions.window != XCB_WINDOW_NONE) { // never read: its answers go
        xcb_discard_reply(connection, questions.clientLeader.sequence);
        xcb_discard_reply(connection, questions.userTimeWindow.sequence);
    }
    questions.window = window;
    questions.clientLeader =
        xcb_get_property(connection, 0, window, atoms.clientLeader, XCB_ATOM_WINDOW, 0, 1);
    questions.userTimeWindow =
        xcb_get_property(connection, 0, window, atoms.userTimeWindow, XCB_ATOM_WINDOW, 0, 1);
    xcb_flush(connection);
}

void mapAhead(QWindow *native, const QRect &place, xcb_connection_t *connection, uint32_t time)
{
    const auto id = static_cast<xcb_window_t>(native->winId());
    if (asked().window != id)
        readAheadForMap(connection, id);
    Asked &questions = asked();
    questions.window = XCB_WINDOW_NONE;
    const xcb_window_t leader = windowInReply(connection, questions.clientLeader, XCB_WINDOW_NONE);
    const xcb_window_t timeWindow = windowInReply(connection, questions.userTimeWindow, id);

    if (isTransientType(native->type())) {
        const QWindow *parent = native->transientParent();
        const xcb_window_t over =
            parent && parent->handle() ? static_cast<xcb_window_t>(parent->winId()) : leader;
        if (over != XCB_WINDOW_NONE)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &over);
    }
    // A widget's place goes to its native window at the toolkit's show; it is to be
    // there at the map, and then the show finds it there and sends it no more.
    if (native->geometry() != place)
        native->setGeometry(place);
    if (time != 0)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, timeWindow, mapAtoms(connection).userTime,
                            XCB_ATOM_CARDINAL, 32, 1, &time);
    if (native->property(kCentreGravityAtMap).toBool()) {
        holdServer(connection);
        // Never held beyond this turn of the event loop, whatever the show does.
        QTimer::singleShot(0, [connection] { releaseServer(connection); });
    }
    xcb_map_window(connection, id);
    // Unflushed: the toolkit's show sends it with its own requests.
}
