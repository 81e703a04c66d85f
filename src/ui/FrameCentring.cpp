#include "ui/FrameCentring.h"

#include "platform/X11Frames.h"
#include "ui/Twips.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <optional>

namespace {

// One window manager frames every window of a program alike: the last frame it told
// of is the best guess for a window it will not tell of before the map.
QMargins &lastFrame()
{
    static QMargins margins;
    return margins;
}

xcb_connection_t *xConnection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

QRect screenOf(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

std::optional<QMargins> margins(const std::optional<FrameExtents> &extents)
{
    if (!extents)
        return std::nullopt;
    return QMargins(extents->left, extents->top, extents->right, extents->bottom);
}

// The frame window will have, known before it is mapped: the one it had when shown
// before, or the one the window manager says it will give it.
std::optional<QMargins> frameBeforeMap(QWidget *window)
{
    xcb_connection_t *connection = xConnection();
    if (!connection)
        return std::nullopt;
    const auto id = static_cast<uint32_t>(window->winId());
    // A window shown before may keep the no frame its window manager left on it when it
    // was withdrawn (openbox), which asking again would only read back: it gets the
    // frame last seen, which that window manager gives every window alike.
    if (const std::optional<QMargins> had = margins(frameExtentsOf(connection, id)))
        return had->isNull() && !lastFrame().isNull() ? lastFrame() : had;
    // A window manager that lists the request but leaves it unanswered (fluxbox) would
    // cost every window the whole wait: after one silence, it is not asked again.
    static bool answers = true;
    if (!answers)
        return std::nullopt;
    const std::optional<QMargins> told = margins(askFrameExtents(connection, id, 100));
    answers = told.has_value();
    return told;
}

// The client's place (what the window manager keeps fixed, as the toolkit asks it to
// by static gravity) such that the frame's centre is the screen's.
void place(QWidget *window, const QRect &screen, const QMargins &frame)
{
    const QSize outer = window->size().grownBy(frame);
    const QPoint client =
        centredTopLeft(screen.size(), outer) + screen.topLeft() + QPoint(frame.left(), frame.top());
    window->setGeometry(QRect(client, window->size()));
}

// For a window manager that tells the frame only once the window is mapped (kwin_x11,
// awesome), and only until one frame of theirs has been seen: watches the shown window
// until its frame is known and moves it by what is left, once, then goes. The frame
// comes as a property of the window manager's, which the toolkit turns into no event
// of the window's: besides the window's own events, a short timer looks.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(QWidget *window) : QObject(window), mWindow(window)
    {
        window->installEventFilter(this);
        mLook.setInterval(10);
        connect(&mLook, &QTimer::timeout, this, [this] { correct(); });
        if (window->isVisible())
            start();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            correct();
            break;
        case QEvent::Hide:
            stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void start()
    {
        mShown.start();
        mLook.start();
    }

    void stop()
    {
        mLook.stop();
        mWindow->removeEventFilter(this);
        deleteLater();
    }

    void correct()
    {
        if (!mShown.isValid() || !mLook.isActive())
            return;
        xcb_connection_t *connection = xConnection();
        const std::optional<QMargins> frame =
            connection ? margins(frameExtentsOf(connection, static_cast<uint32_t>(mWindow->winId())))
                       : std::nullopt;
        if (!frame) {
            if (mShown.hasExpired(2000))
                stop(); // no frame: nothing to correct
            return;
        }
        lastFrame() = *frame;
        const QRect screen = screenOf(mWindow);
        const QRect client = mWindow->geometry();
        const QPoint offset = screen.center() - client.marginsAdded(*frame).center();
        // What is left to correct is at most the frame itself; more means the window
        // manager has not settled the window yet (a busy machine): look again.
        if (std::abs(offset.x()) > frame->left() + frame->right() + 2 ||
            std::abs(offset.y()) > frame->top() + frame->bottom() + 2) {
            if (mShown.hasExpired(2000))
                stop();
            return;
        }
        if (offset.manhattanLength() > 1)
            mWindow->setGeometry(client.translated(offset));
        stop(); // once per showing: the user may move it after
    }

    QWidget *mWindow;
    QElapsedTimer mShown;
    QTimer mLook;
};

} // namespace

void centreFrameOnScreen(QWidget *window)
{
    // A Wayland compositor places windows itself and ignores a client's position.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    const QRect screen = screenOf(window);
    if (screen.isEmpty())
        return;
    const std::optional<QMargins> known = frameBeforeMap(window);
    if (known)
        lastFrame() = *known;
    place(window, screen, known.value_or(lastFrame()));
    if (!known && xConnection())
        new FrameWatch(window);
}
