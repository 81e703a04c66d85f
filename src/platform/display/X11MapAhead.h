#pragma once

#include <cstdint>

struct xcb_connection_t;

class QRect;
class QWindow;

/// The toolkit maps a window only after its widgets' own show work, and after it has
/// set the window's size hints again and read its state property back, a round trip.
/// A window manager that takes the window on needs of all that only what is on the
/// window already (its size hints) and three things: its place, the window it is a
/// transient of and the time of the user's action. mapAhead sets those three and
/// maps the window at once; the toolkit's show that follows finds it mapped, and
/// what it repeats comes after the map.
///
/// What mapAhead needs to know of the window is asked for by readAheadForMap, whose
/// answers are there by the show when it is called on the request; else mapAhead
/// asks itself.
void readAheadForMap(xcb_connection_t *connection, uint32_t window);
/// Set on a native window whose frame the window manager is to centre on it as it
/// places it (win_gravity Center), which its centring writes into the hints once the
/// toolkit's show has written its own: mapAhead holds the server from its map, so that
/// the window manager reads the hints only then.
inline constexpr char kCentreGravityAtMap[] = "zanforCentreGravityAtMap";
/// native: a hidden window's created native window; place: where it is to be shown;
/// time: the server's time of the user's action, 0 for none known.
void mapAhead(QWindow *native, const QRect &place, xcb_connection_t *connection, uint32_t time);
