/*
 * Wraps small xcb requests whose replies the caller must free, turning a missing reply into None
 * or a fallback.
 */
#include "platform/display/X11Basics.h"

#include <cstdlib>
#include <cstring>
#include <vector>

xcb_window_t rootOf(xcb_connection_t *connection)
{
    // Takes the first screen of the setup data, and None when it lists no screen.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

void internAtomsInto(xcb_connection_t *connection, const char *const *names, std::size_t count,
                     xcb_atom_t *atoms)
{
    // Every request goes out before the first reply is awaited; waiting inside the sending loop
    // would cost a round trip per name.
    std::vector<xcb_intern_atom_cookie_t> cookies(count);
    for (std::size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    for (std::size_t i = 0; i < count; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
}

xcb_window_t windowInReply(xcb_connection_t *connection, xcb_get_property_cookie_t cookie,
                           xcb_window_t fallback)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    xcb_window_t found = fallback;
    // A window id is one 32-bit value, hence exactly 4 bytes. An absent property has another type
    // and keeps the fallback.
    if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&found, xcb_get_property_value(reply), sizeof found);
    std::free(reply);
    return found;
}
