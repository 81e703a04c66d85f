#pragma once

#include "platform/display/WaylandActivation.h"

#include <QByteArray>

class QWindow;

/// Whether window is shown through a Wayland compositor: a surface of the toolkit's
/// own connection stands for it. False on X, and for a window not yet created.
[[nodiscard]] bool isWaylandWindow(QWindow *window);

/// Asks the compositor to activate a shown window with an activation token another
/// program got from it. The toolkit would send a token only from this process's
/// environment, which no call may change while its other threads run; the native
/// interface gives its connection and the window's surface, and the request goes out
/// on them. Failed on X and for a window that has no surface.
[[nodiscard]] TokenActivation activateWindowWithToken(QWindow *window, const QByteArray &token);

/// Asks the compositor for a token on behalf of window, which has the keyboard, for
/// the user's last key or button as the toolkit saw it. Failed on X and for a window
/// that has no surface; NotOffered where the compositor has no xdg_activation_v1.
[[nodiscard]] ActivationToken activationTokenForWindow(QWindow *window);

/// A token for the window that has the focus, for another program to bring a window
/// of its own forward with, as a desktop's launcher gives one; empty on X, without
/// a focused window, or where the compositor gives none.
[[nodiscard]] QByteArray activationTokenFromFocusedWindow();
