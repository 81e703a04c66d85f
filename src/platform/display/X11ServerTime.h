#pragma once

#include <cstdint>
#include <functional>

struct xcb_connection_t;

/// The X server's present time, which the toolkit otherwise knows only as of the last
/// event it read: a change to a property of the window's own comes back stamped with
/// it, and the toolkit takes that time on when it reads the change.
///
/// A server on this machine stamps its events with the monotonic clock in
/// milliseconds, the clock this process reads too: learnServerClock asks once, while
/// nobody waits, whether this server is such a one, and from its answer on the present
/// time is read from the clock, handed to the toolkit and waited for no more.
///
/// askServerTime sends the change and returns at once, so that the answer travels while
/// the asker is still being answered (nothing is sent when the clock gives the time);
/// afterServerTime runs then with the time once the toolkit has it: at once when the
/// clock gives it or the last ask for that window has been answered already, or with 0
/// when no answer comes within a while. One window is asked about at a time.
void learnServerClock(xcb_connection_t *connection, uint32_t window);
void askServerTime(xcb_connection_t *connection, uint32_t window);
void afterServerTime(xcb_connection_t *connection, uint32_t window, std::function<void(uint32_t)> then);

/// How far a server's stamps may lag the clock it reads: one tick of a coarse clock,
/// and the milliseconds it drops.
inline constexpr int64_t kServerClockLagMs = 2;
/// Whether stamp, the server's answer to a change sent when this process's monotonic
/// clock read askedMs and seen when it read seenMs, is of that clock (in the 32 bits
/// of an X time stamp, which wrap).
bool stampOfLocalClock(uint32_t stamp, int64_t askedMs, int64_t seenMs);
/// The server's present time by this process's monotonic clock reading nowMs, for a
/// server whose stamps are of that clock: never later than the server's own, which
/// ignores a focus change stamped in its future.
uint32_t serverTimeByLocalClock(int64_t nowMs);
