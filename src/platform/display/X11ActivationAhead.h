#pragma once

class QWindow;
struct xcb_connection_t;

/// Tells the toolkit now that window has the keyboard, which the program has just
/// given it or asked for it at its Expose: the server's FocusIn comes after the first
/// frame, which would otherwise be painted inactive and at once again in part. With a
/// connection (a window manager was asked, and may refuse), the toolkit is told the
/// keyboard went again if the server has not given it to window within a while. On X
/// only.
void takeActivationAhead(QWindow *window, xcb_connection_t *askedManager = nullptr);
