#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

struct wl_display;
struct wl_seat;
struct wl_surface;

/// What became of a request to activate a surface with a token.
enum class TokenActivation {
    Requested,  ///< sent; whether the token is honoured is the compositor's to decide
    NotOffered, ///< the compositor offers no xdg_activation_v1 (weston)
    Unusable,   ///< an empty token, or one too long for a message
    Failed,     ///< the connection to the compositor failed
};

/// The longest token sent: tokens are short, and a request too long for one message
/// would end the connection the whole program shares.
constexpr qsizetype kMaxActivationTokenSize = 1024;

/// Asks the compositor to activate surface (a surface of display) with an activation
/// token an asker got from it (its XDG_ACTIVATION_TOKEN), through xdg_activation_v1.
/// It looks the protocol up on a queue of its own, so that the toolkit's threads,
/// which read and dispatch the connection's other events, see nothing of it; the
/// request is flushed before it returns. The process environment is not touched.
[[nodiscard]] TokenActivation activateSurfaceWithToken(wl_display *display, wl_surface *surface,
                                                       const QByteArray &token);

/// The user's last input as the toolkit saw it: the seat and the serial of its last
/// key or button event (0 when there was none).
struct LastInput {
    wl_seat *seat = nullptr;
    uint32_t serial = 0;
};

/// A token the compositor gave, or why there is none.
struct ActivationToken {
    TokenActivation outcome = TokenActivation::Failed; ///< Requested when token holds one
    QByteArray token;
};

/// Asks the compositor for an activation token on behalf of surface, which has the
/// keyboard, for the user's last input (lastInput is asked only when the compositor
/// offers a seat: the toolkit knows none otherwise), and waits for it. On the same
/// queue of its own as activateSurfaceWithToken.
[[nodiscard]] ActivationToken requestActivationToken(wl_display *display, wl_surface *surface,
                                                     const std::function<LastInput()> &lastInput);

/// Takes the activation token this process was started with out of its environment.
/// A long-running process has no window to spend it on when it starts, and the toolkit
/// would spend it, stale, on a later window and take it out of the environment then,
/// while other threads run. Only while this process has one thread.
void forgetStartActivationToken();
