#pragma once

#include <QByteArray>

#include <functional>

class QWidget;

/// Shows a window that a long-running Zanfor has kept ready as the first window of a
/// program just started by the asker would be shown, so that a window manager that
/// keeps windows from stealing the focus lets it have the focus all the same.
///
/// On X the asker's startup id (its DESKTOP_STARTUP_ID, may be empty) goes on the
/// window and its launch feedback is ended once the window is up, and the toolkit's
/// time stamp, which otherwise dates from whatever this process last heard from the
/// server, is brought up to the server's time first (at once when asked ahead). On Wayland the asker's
/// activation token (its XDG_ACTIVATION_TOKEN, may be empty) asks the compositor to
/// activate the window, through xdg_activation_v1; this process's environment is not
/// touched.
void showAsStartedProgram(QWidget *window, const QByteArray &startupId, const QByteArray &activationToken);

/// window is kept ready for a show to come: what its map needs to know of it is asked
/// for now, and whether the server's present time can be read from this machine's
/// clock, so that the show waits for no answer. On X only.
void prepareShowAhead(QWidget *window);

/// A request to show window has come: whether a window manager runs, the size hints a
/// centring by gravity rewrites and the server's present time (unless the clock gives
/// it) are asked for now, so that the answers are there by the time the window is
/// shown, not waited for then. On X only.
void askServerTimeAhead(QWidget *window);

/// Brings a window that is shown already to the front with the keyboard focus, for a
/// new asker, as a fresh map would: on X its user time becomes the server's present
/// and the new startup id is completed; on Wayland the token asks for activation, and
/// without one (or where the compositor offers no xdg_activation_v1) the window is
/// mapped afresh.
void bringBackAsStartedProgram(QWidget *window, const QByteArray &startupId,
                               const QByteArray &activationToken);

/// Closes a dialog with close (its base class's done) and gives its parent window the
/// keyboard back. On Wayland a compositor gives the focus where it likes when a window
/// goes (to another program's that had it last): the parent is activated with a token
/// asked for while the dialog has the keyboard, and mapped afresh when the keyboard
/// does not come or the compositor offers no activation. On X the window manager
/// returns the focus to the parent, and close is all.
void closeGivingParentFocus(QWidget *dialog, const std::function<void()> &close);

/// Where no window manager runs (a kiosk, a bare xinit), nobody else gives a window
/// the keyboard: window takes it itself each time it is mapped, and a dialog hands it
/// back to the window it was over when it closes. Nothing where a manager runs.
void takeFocusWithoutWindowManager(QWidget *window);
