/*
 * Talks to the X server and the window manager about a window's frame, position, gravity and
 * focus, over a connection the caller supplies. Frame extents are read from a property, which
 * askFrameExtents() requests and then polls for. Size hints can be requested early with
 * readSizeHintsAhead() and collected by askCentreGravity(), which share a single static slot for
 * the pending reply. Some calls only queue their request and leave the flush to a later one.
 */
#include "platform/display/X11Frames.h"

#include "platform/display/X11Basics.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// xcb hands out replies from malloc, so they go back with free; a null reply is never passed here.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The limit counts 32-bit units: 4 allows 16 bytes. An absent property still yields a reply, with
// format 0, so callers test the format as well as the pointer.
Reply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type, uint32_t longs)
{
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, longs), nullptr));
}

bool supported(xcb_connection_t *connection, xcb_atom_t wanted)
{
    const auto reply = property(connection, rootOf(connection), atomNamed(connection, "_NET_SUPPORTED"),
                                XCB_ATOM_ATOM, 4096);
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted)
            return true;
    return false;
}

} // namespace

std::optional<FrameExtents> frameExtentsOf(xcb_connection_t *connection, uint32_t window)
{
    // Atoms belong to the server and last as long as it runs, so one round trip on the first call
    // serves the later ones.
    static const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    const auto reply = property(connection, window, extents, XCB_ATOM_CARDINAL, 4);
    // Four 32-bit values make 16 bytes; a shorter property would be read past its end below. Their
    // order is left, right, top, bottom.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *widths = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return FrameExtents{static_cast<int>(widths[0]), static_cast<int>(widths[1]), static_cast<int>(widths[2]),
                        static_cast<int>(widths[3])};
}

std::optional<FrameExtents> askFrameExtents(xcb_connection_t *connection, uint32_t window, int timeoutMs)
{
    static const xcb_atom_t request = atomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // A window manager that does not list the request would never answer, and the loop below would
    // use up the whole timeout.
    if (request == XCB_ATOM_NONE || !supported(connection, request))
        return std::nullopt;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = request;
    // Sent to the root with the substructure masks, because the window manager selects those
    // events there.
    xcb_send_event(connection, 0, rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    // The answer is a property the window manager sets, which comes as an event to
    // the toolkit's queue, not ours: each look is a round trip of its own, and a
    // window manager answers within a few of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Looks at least once, even with a timeout of 0. Extents already on the window satisfy the
    // first look, so a fresh answer needs forgetFrameExtents() beforehand.
    do {
        if (const std::optional<FrameExtents> extents = frameExtentsOf(connection, window))
            return extents;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

void forgetFrameExtents(xcb_connection_t *connection, uint32_t window)
{
    static const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    if (extents != XCB_ATOM_NONE)
        xcb_delete_property(connection, window, extents);
}

// Until the matching releaseServer(), the server handles no other client's requests, so nothing in
// between may wait for another client, the window manager included.
void holdServer(xcb_connection_t *connection) { xcb_grab_server(connection); }

void releaseServer(xcb_connection_t *connection)
{
    // Flushed at once: an ungrab left in the output buffer would keep the other clients stopped.
    xcb_ungrab_server(connection);
    xcb_flush(connection);
}

namespace {

// WM_SIZE_HINTS (ICCCM 4.1.2.3): 18 longs, the flags first and win_gravity last.
constexpr uint32_t kHintLongs = 18;

xcb_get_property_cookie_t askHints(xcb_connection_t *connection, xcb_window_t window)
{
    return xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0,
                            kHintLongs);
}

// The hints of one window asked for ahead, until taken or given up.
struct HintsAhead {
    // XCB_WINDOW_NONE marks the slot as empty; the cookie has a meaning only while a window is
    // set.
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_get_property_cookie_t cookie{};
};

HintsAhead &hintsAhead()
{
    static HintsAhead ahead;
    return ahead;
}

} // namespace

void readSizeHintsAhead(xcb_connection_t *connection, uint32_t window)
{
    HintsAhead &ahead = hintsAhead();
    // A reply nobody collects would stay in xcb's queue for the life of the connection.
    if (ahead.window != XCB_WINDOW_NONE) // never taken: its answer goes
        xcb_discard_reply(connection, ahead.cookie.sequence);
    ahead = HintsAhead{window, askHints(connection, window)};
}

void askCentreGravity(xcb_connection_t *connection, uint32_t window, bool hintsAsReadAhead)
{
    constexpr uint32_t kWinGravityFlag = 1u << 9;
    HintsAhead &ahead = hintsAhead();
    // The early reply shows the hints as they were when asked for, so it is used only if the
    // caller vouches for that and the window matches. With window 7 pending and 9 asked for, 7's
    // reply is discarded and 9's hints are requested anew.
    const bool takeAhead = hintsAsReadAhead && ahead.window == window;
    if (ahead.window != XCB_WINDOW_NONE && !takeAhead)
        xcb_discard_reply(connection, ahead.cookie.sequence);
    const xcb_get_property_cookie_t cookie = takeAhead ? ahead.cookie : askHints(connection, window);
    // Emptied before the wait, since a cookie can be redeemed only once.
    ahead.window = XCB_WINDOW_NONE;
    uint32_t hints[kHintLongs] = {};
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply && reply->format == 32) {
        // Copies at most the 72 bytes of the array. A shorter property, say 15 longs or 60 bytes,
        // leaves the rest zero, and an absent one leaves everything zero.
        const int bytes = std::min(xcb_get_property_value_length(reply.get()), int(sizeof hints));
        std::memcpy(hints, xcb_get_property_value(reply.get()), static_cast<size_t>(bytes));
    }
    // The other flags and fields go back as they were read, so the existing size limits survive
    // the replacement.
    hints[0] |= kWinGravityFlag;
    hints[kHintLongs - 1] = XCB_GRAVITY_CENTER;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, kHintLongs, hints);
}

void moveWindow(xcb_connection_t *connection, uint32_t window, int x, int y)
{
    // Negative places survive the cast: -5 becomes 0xFFFFFFFB, whose low 16 bits the server reads
    // as -5 again.
    const uint32_t place[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(connection);
}

void focusWindow(xcb_connection_t *connection, uint32_t window)
{
    // If the window later stops being viewable, the focus reverts to the pointer's root. The
    // window must be viewable now, or the server answers with an error.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(connection);
}
