#include "platform/display/X11ManagerPresence.h"

#include "platform/display/X11Basics.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace {

// The questions of the last ask, until read, and what they said. One connection, the
// toolkit's, for the whole process.
struct Presence {
    bool asked = false;
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_get_property_cookie_t check{};
    std::optional<bool> runs;
};

Presence &presence()
{
    static Presence state;
    return state;
}

// Its atom, interned the first time the question is asked, before any window waits:
// a name keeps its atom as long as the server runs.
xcb_atom_t checkAtom(xcb_connection_t *connection)
{
    static const xcb_atom_t atom = [connection] {
        const char *const names[] = {"_NET_SUPPORTING_WM_CHECK"};
        return internAtoms(connection, names)[0];
    }();
    return atom;
}

bool runsByReplies(xcb_connection_t *connection, Presence &state)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, state.attributes, nullptr);
    const bool redirected =
        attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    std::free(attributes);
    xcb_get_property_reply_t *check = xcb_get_property_reply(connection, state.check, nullptr);
    const bool named = check && check->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(check) == 4;
    std::free(check);
    return redirected || named;
}

} // namespace

void askWhetherWindowManagerRuns(xcb_connection_t *connection)
{
    Presence &state = presence();
    const xcb_atom_t check = checkAtom(connection);
    if (state.asked) { // never read: their answers go
        xcb_discard_reply(connection, state.attributes.sequence);
        xcb_discard_reply(connection, state.check.sequence);
    }
    const xcb_window_t root = rootOf(connection);
    state.attributes = xcb_get_window_attributes(connection, root);
    state.check = xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1);
    state.asked = true;
}

bool windowManagerRuns(xcb_connection_t *connection)
{
    Presence &state = presence();
    if (!state.asked && !state.runs)
        askWhetherWindowManagerRuns(connection);
    if (state.asked) {
        state.asked = false;
        state.runs = runsByReplies(connection, state);
    }
    return *state.runs;
}
