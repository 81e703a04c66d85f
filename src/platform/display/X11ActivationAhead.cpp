#include "platform/display/X11ActivationAhead.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// As long as the toolkit itself waits for a FocusIn that may still come before it
// takes a focus as gone.
constexpr int kManagerAnswerMs = 400;

bool hasServerFocus(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool focused = reply && reply->focus == window;
    std::free(reply);
    return focused;
}

} // namespace

void takeActivationAhead(QWindow *window, xcb_connection_t *askedManager)
{
    // The server's FocusIn, when it comes, finds the window already the focus window
    // and changes nothing.
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
        window, Qt::ActiveWindowFocusReason);
    if (!askedManager)
        return;
    const QPointer<QWindow> target = window;
    const auto id = static_cast<xcb_window_t>(window->winId());
    QTimer::singleShot(kManagerAnswerMs, window, [target, askedManager, id] {
        if (!target || !target->isVisible() || QGuiApplication::focusWindow() != target)
            return;
        // Refused: the window looks as it is, inactive, and takes the focus when the
        // window manager gives it later (a click).
        if (!hasServerFocus(askedManager, id))
            QWindowSystemInterface::handleWindowActivated(nullptr, Qt::ActiveWindowFocusReason);
    });
}
