#pragma once

/// Ends the program with one line on stderr and status 1, instead of the toolkit's
/// abort, when it has no display to open a window on: neither DISPLAY nor
/// WAYLAND_DISPLAY is set (and no platform is asked for by QT_QPA_PLATFORM), or the
/// connection fails while the application object is made. The line begins with
/// program, the name the user ran. Call before making it; call displayReached() once
/// it is made.
void endQuietlyWithoutDisplay(const char *program);
void displayReached();
