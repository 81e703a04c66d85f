#pragma once

#include <cstdint>

struct xcb_connection_t;
class QByteArray;

/// What a started program tells the X desktop about its window, beyond what the
/// toolkit tells: the launch it answers (startup notification), the time of the
/// user's action it is shown for, and the request to activate it as the user's own.

/// Names the launch that window answers (_NET_STARTUP_ID); nothing for an empty id.
void setStartupId(xcb_connection_t *connection, uint32_t window, const QByteArray &startupId);
/// Ends the desktop's launch feedback for id, as a program does once its first window
/// is up.
void sendStartupRemove(xcb_connection_t *connection, uint32_t window, const QByteArray &id);
/// Sets the time of the user's latest action on window (_NET_WM_USER_TIME, on the
/// window the toolkit keeps it on): a window manager that keeps focus from windows the
/// user has not used lately compares it with the other windows'.
void setUserTime(xcb_connection_t *connection, uint32_t window, uint32_t time);
/// Asks the window manager to activate window as a direct action of the user's, which
/// a press of the hotkey is: the toolkit's own request says "an application", which a
/// window manager that prevents focus stealing (herbstluftwm) only marks urgent.
void requestActivation(xcb_connection_t *connection, uint32_t window, uint32_t time);
