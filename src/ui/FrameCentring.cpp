#include "ui/FrameCentring.h"

#include "ui/Twips.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace {

const char *const kWatched = "zanforFrameWatched";

// One window manager frames every window of a program alike: what the last window's
// frame was is the best guess for the next one's, before it is mapped.
QMargins &lastFrame()
{
    static QMargins margins;
    return margins;
}

QRect screenOf(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QMargins frameOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

// Watches a shown window until its frame is known, then puts the frame's centre on
// the screen's centre; gone after that, or after a while without a frame. The frame
// becomes known by a property of the window manager's, which the toolkit turns into
// no event of the window's: besides the window's own events, a short timer looks.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(QWidget *window) : QObject(window), mWindow(window)
    {
        window->installEventFilter(this);
        mLook.setInterval(20);
        connect(&mLook, &QTimer::timeout, this, [this] { correct(); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            mShown.start();
            mLook.start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            if (mShown.isValid())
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
    void stop()
    {
        mShown.invalidate();
        mLook.stop();
    }

    void correct()
    {
        if (!mShown.isValid())
            return;
        const QMargins frame = frameOf(mWindow);
        if (frame.isNull()) {
            if (mShown.hasExpired(2000))
                stop(); // no frame: nothing to correct
            return;
        }
        lastFrame() = frame;
        const QRect screen = screenOf(mWindow);
        const QPoint offset = screen.center() - mWindow->frameGeometry().center();
        // What is left to correct is at most the frame itself; more means the window
        // manager has not settled the window yet (a busy machine): look again.
        if (std::abs(offset.x()) > frame.left() + frame.right() + 2 ||
            std::abs(offset.y()) > frame.top() + frame.bottom() + 2) {
            if (mShown.hasExpired(2000))
                stop();
            return;
        }
        if (offset.manhattanLength() > 1)
            mWindow->move(mWindow->pos() + offset);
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
    const QMargins known = frameOf(window);
    const QMargins frame = known.isNull() ? lastFrame() : known;
    const QSize outer = window->size().grownBy(frame);
    window->move(centredTopLeft(screen.size(), outer) + screen.topLeft());
    if (!window->property(kWatched).toBool()) {
        window->setProperty(kWatched, true);
        new FrameWatch(window);
    }
}
