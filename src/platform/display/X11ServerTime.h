#pragma once

#include <cstdint>
#include <functional>

struct xcb_connection_t;

/// The X server's present time, which the toolkit otherwise knows only as of the last
/// event it read: a change to a property of the window's own comes back stamped with
/// it, and the toolkit takes that time on when it reads the change.
///
/// askServerTime sends the change and returns at once, so that the answer travels while
/// the asker is still being answered; afterServerTime runs then with the time once the
/// toolkit has it, at once when the last ask for that window has been answered already,
/// or with 0 when no answer comes within a while. One window is asked about at a time.
void askServerTime(xcb_connection_t *connection, uint32_t window);
void afterServerTime(xcb_connection_t *connection, uint32_t window, std::function<void(uint32_t)> then);
