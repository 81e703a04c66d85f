#include "platform/display/X11PromptExpose.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QRegion>
#include <QWindow>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

namespace {

QWindow *windowWithId(xcb_window_t id)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->handle() && window->winId() == id)
            return window;
    return nullptr;
}

class PromptExpose final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_EXPOSE)
            return false;
        const auto *expose = static_cast<const xcb_expose_event_t *>(message);
        if (!mGathered.contains(expose->window)) {
            const QWindow *window = windowWithId(expose->window);
            if (!window || !window->isVisible() || window->isExposed())
                return false;
        }
        // As the toolkit does: the parts of one exposure come as a series, the last
        // with count 0, and are handled as one region.
        mGathered[expose->window] += QRect(expose->x, expose->y, expose->width, expose->height);
        if (expose->count != 0)
            return true;
        const QRegion exposed = mGathered.take(expose->window);
        QWindow *window = windowWithId(expose->window); // it may have gone meanwhile
        if (!window)
            return true;
        // What the toolkit queued before, but for input, goes first as it would have,
        // now: among it the toolkit's own expose of the window at its MapNotify, which
        // paints it whole.
        QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
        // A frame put whole after the map covers all the map exposed: put again, it
        // would be the same frame twice.
        const QRect whole(QPoint(), window->handle()->geometry().size());
        if (window->isExposed() && (exposed - whole).isEmpty())
            return true;
        QWindowSystemInterface::handleExposeEvent<QWindowSystemInterface::SynchronousDelivery>(window,
                                                                                               exposed);
        return true;
    }

private:
    QHash<xcb_window_t, QRegion> mGathered;
};

} // namespace

void paintShownWindowsAtTheirExpose()
{
    static PromptExpose *filter = [] {
        auto *installed = new PromptExpose;
        qApp->installNativeEventFilter(installed);
        return installed;
    }();
    (void)filter;
}
