/*
 * Finds the toolkit's own Wayland connection and a window's surface through its native interface,
 * and hands both to the token calls in WaylandActivation. Each entry point gets the display first
 * and the surface second; when either is null, as on X, nothing is sent and the result reads as
 * failed, false or empty.
 */
#include "platform/display/WindowTokenActivation.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cstdint>

namespace {

bool onX()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection();
}

wl_display *waylandDisplay()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native && !onX() ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"))
                            : nullptr;
}

wl_surface *waylandSurface(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    // handle() is null until the platform window has been created, and a null window is accepted
    // too, so callers need not check.
    return native && !onX() && window && window->handle()
               ? static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window))
               : nullptr;
}

// The seat the toolkit takes input from and the serial of the last key or button it
// had. Asked only of a compositor that offers a seat: the toolkit has no input device
// to answer from otherwise.
LastInput toolkitLastInput()
{
    // Not checked for null here: the function is only passed on after waylandDisplay() has got a
    // display from the same interface.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    // The serial comes back as a number carried in the pointer itself, so it is converted and
    // never dereferenced.
    return {
        static_cast<wl_seat *>(native->nativeResourceForIntegration("wl_seat")),
        static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")))};
}

} // namespace

bool isWaylandWindow(QWindow *window) { return waylandDisplay() && waylandSurface(window); }

TokenActivation activateWindowWithToken(QWindow *window, const QByteArray &token)
{
    wl_display *display = waylandDisplay();
    wl_surface *surface = display ? waylandSurface(window) : nullptr;
    if (!surface)
        return TokenActivation::Failed;
    return activateSurfaceWithToken(display, surface, token);
}

ActivationToken activationTokenForWindow(QWindow *window)
{
    wl_display *display = waylandDisplay();
    wl_surface *surface = display ? waylandSurface(window) : nullptr;
    if (!surface)
        return {};
    return requestActivationToken(display, surface, toolkitLastInput);
}

QByteArray activationTokenFromFocusedWindow()
{
    // With no focused window this passes null, which ends as Failed and so as an empty token.
    const ActivationToken token = activationTokenForWindow(QGuiApplication::focusWindow());
    return token.outcome == TokenActivation::Requested ? token.token : QByteArray();
}
