#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

/// The widths of the frame a window manager puts around a window, as it tells them
/// in _NET_FRAME_EXTENTS.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

/// The frame the window manager has given window, or says it will give it; none
/// before it has said.
std::optional<FrameExtents> frameExtentsOf(xcb_connection_t *connection, uint32_t window);

/// Removes the frame a window manager left on a window, so that the next ask is
/// answered afresh rather than read back.
void forgetFrameExtents(xcb_connection_t *connection, uint32_t window);

/// Asks the window manager for the frame it will give window once mapped
/// (_NET_REQUEST_FRAME_EXTENTS), and waits up to timeoutMs for the answer. None where
/// the window manager does not offer the request (kwin_x11, awesome) or stays silent.
std::optional<FrameExtents> askFrameExtents(xcb_connection_t *connection, uint32_t window, int timeoutMs);

/// Holds the X server for this connection's requests alone, until releaseServer: what
/// is sent meanwhile reaches the window manager as one.
void holdServer(xcb_connection_t *connection);
void releaseServer(xcb_connection_t *connection);

/// Asks the window manager, through window's WM_NORMAL_HINTS, to keep the centre of
/// window's frame where the centre of the window is (ICCCM win_gravity Center) when it
/// places it at the map: a frame centred without knowing its size. The other hints
/// stay as they are: read from the window then, or, with hintsAsReadAhead, as
/// readSizeHintsAhead asked for them before (for a window whose hints the toolkit has
/// since written again just as they were).
void askCentreGravity(xcb_connection_t *connection, uint32_t window, bool hintsAsReadAhead = false);
/// Asks for window's size hints now, for askCentreGravity; sent with the connection's
/// next flush.
void readSizeHintsAhead(xcb_connection_t *connection, uint32_t window);

/// Asks for window at x, y on the root, as the toolkit would.
void moveWindow(xcb_connection_t *connection, uint32_t window, int x, int y);

/// Gives window the keyboard, as only a window manager otherwise does.
void focusWindow(xcb_connection_t *connection, uint32_t window);
