#include "platform/display/X11ManagerPresence.h"

#include "platform/display/X11Basics.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h> // replies by their request number

#include <cstdlib>
#include <optional>

namespace {

// The questions of the last ask, the answers read of them so far, and what the last
// complete answer said. One connection, the toolkit's, for the whole process.
struct Presence {
    bool asked = false;
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_get_property_cookie_t check{};
    bool attributesRead = false;
    bool checkRead = false;
    bool redirected = false;
    bool named = false;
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

// What came for request: with wait once it comes, else only if the connection has read
// it by now. True when it is in (reply null for an error).
bool takeReply(xcb_connection_t *connection, unsigned int request, bool wait, void **reply)
{
    xcb_generic_error_t *error = nullptr;
    bool in = true;
    if (wait)
        *reply = xcb_wait_for_reply(connection, request, &error);
    else
        in = xcb_poll_for_reply(connection, request, reply, &error);
    std::free(error);
    return in;
}

// Takes the answers that are in (with wait, waits for them); true once both are.
bool readAnswers(xcb_connection_t *connection, Presence &state, bool wait)
{
    void *reply = nullptr;
    if (!state.attributesRead && takeReply(connection, state.attributes.sequence, wait, &reply)) {
        const auto *attributes = static_cast<xcb_get_window_attributes_reply_t *>(reply);
        state.redirected = attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
        state.attributesRead = true;
        std::free(reply);
        reply = nullptr;
    }
    if (!state.checkRead && takeReply(connection, state.check.sequence, wait, &reply)) {
        const auto *check = static_cast<xcb_get_property_reply_t *>(reply);
        state.named = check && check->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(check) == 4;
        state.checkRead = true;
        std::free(reply);
    }
    return state.attributesRead && state.checkRead;
}

} // namespace

void askWhetherWindowManagerRuns(xcb_connection_t *connection)
{
    Presence &state = presence();
    const xcb_atom_t check = checkAtom(connection);
    if (state.asked) { // answers never read go
        if (!state.attributesRead)
            xcb_discard_reply(connection, state.attributes.sequence);
        if (!state.checkRead)
            xcb_discard_reply(connection, state.check.sequence);
    }
    const xcb_window_t root = rootOf(connection);
    state.attributes = xcb_get_window_attributes(connection, root);
    state.check = xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1);
    state.asked = true;
    state.attributesRead = state.checkRead = false;
}

bool windowManagerRuns(xcb_connection_t *connection)
{
    Presence &state = presence();
    if (!state.asked && !state.runs)
        askWhetherWindowManagerRuns(connection);
    // Until the answers to the last ask are in, the one before them holds: a window
    // manager comes or goes seldom, and a show is not to wait for the server.
    if (state.asked && readAnswers(connection, state, !state.runs)) {
        state.asked = false;
        state.runs = state.redirected || state.named;
    }
    return *state.runs;
}

void knowWhetherWindowManagerRuns(xcb_connection_t *connection)
{
    Presence &state = presence();
    askWhetherWindowManagerRuns(connection);
    (void)readAnswers(connection, state, true);
    state.asked = false;
    state.runs = state.redirected || state.named;
}
