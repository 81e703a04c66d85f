#pragma once

#include <QByteArray>

class QWidget;

/// Shows a window that a long-running Zanfor has kept ready as the first window of a
/// program just started by the asker would be shown, so that a window manager that
/// keeps windows from stealing the focus lets it have the focus all the same.
///
/// On X the asker's startup id (its DESKTOP_STARTUP_ID, may be empty) goes on the
/// window and its launch feedback is ended once the window is up, and the toolkit's
/// time stamp, which otherwise dates from whatever this process last heard from the
/// server, is brought up to the server's time first. On Wayland the asker's
/// activation token is in the environment, where the toolkit takes it when the
/// window asks to be activated.
void showAsStartedProgram(QWidget *window, const QByteArray &startupId);
