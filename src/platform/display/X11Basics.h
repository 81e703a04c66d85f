#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstddef>

/// The few X requests the display room's adapters all make, written once: the root
/// window, atoms interned in one round trip, and a window named by a property.

xcb_window_t rootOf(xcb_connection_t *connection);

/// Interns names[i] into the i-th atom, all in one round trip (none for a name the
/// server did not answer).
void internAtomsInto(xcb_connection_t *connection, const char *const *names, std::size_t count,
                     xcb_atom_t *atoms);
template <std::size_t N>
std::array<xcb_atom_t, N> internAtoms(xcb_connection_t *connection, const char *const (&names)[N])
{
    std::array<xcb_atom_t, N> atoms{};
    internAtomsInto(connection, names, N, atoms.data());
    return atoms;
}

/// The window a WINDOW property names, read from its reply, or fallback.
xcb_window_t windowInReply(xcb_connection_t *connection, xcb_get_property_cookie_t cookie,
                           xcb_window_t fallback);
