#include "ui/FrameCentring.h"

#include "platform/display/Display.h"
#include "ui/Twips.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <optional>

namespace {

const char *const kCentredByGravity = "zanforCentredByGravity";
// The frame the window manager told for a window before its first map.
const char *const kFrameTold = "zanforFrameTold";
// Where a window centred by gravity was shown when its hints were last written.
const char *const kHintsWrittenFor = "zanforHintsWrittenFor";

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

// The frame window will have, known before it is mapped: the one it has from being
// shown before, or the one the window manager says it will give it.
std::optional<QMargins> frameBeforeMap(QWidget *window)
{
    xcb_connection_t *connection = xConnection();
    if (!connection)
        return std::nullopt;
    const auto id = static_cast<uint32_t>(window->winId());
    QWindow *native = window->windowHandle();
    if (const std::optional<QMargins> had = margins(frameExtentsOf(connection, id))) {
        if (!had->isNull())
            return had;
        // A window shown before may keep the no frame its window manager left on it
        // when it was withdrawn (openbox): the one it was told for itself stands,
        // else it is asked for afresh, as a new one is.
        if (const QVariant told = native->property(kFrameTold); told.isValid())
            return told.value<QMargins>();
        forgetFrameExtents(connection, id);
    }
    // A window manager that lists the request but leaves it unanswered (fluxbox) would
    // cost every window the whole wait: after one silence, it is not asked again.
    static bool answers = true;
    if (!answers)
        return std::nullopt;
    const std::optional<QMargins> told = margins(askFrameExtents(connection, id, 100));
    answers = told.has_value();
    if (told)
        native->setProperty(kFrameTold, QVariant::fromValue(*told));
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

// For a window manager that does not tell the frame before the map (fluxbox, kwin_x11,
// awesome): the window is centred as if it had no frame, and the window manager is
// asked to centre the frame on it as it places it (win_gravity Center). The toolkit
// writes its own gravity into the hints in the very call that maps the window, so the
// hints are rewritten between that call and the window manager's reading of them:
// the server is held for this program from the show to just after the map.
class CentreGravityAtMap final : public QObject {
public:
    explicit CentreGravityAtMap(QWidget *window) : QObject(window), mWindow(window)
    {
        // The native window's show comes last before the map, after the widget's own
        // show handlers (which may run events); the widget's ShowToParent just after.
        window->installEventFilter(this);
        if (QWindow *native = window->windowHandle()) {
            native->installEventFilter(this);
            // A window mapped ahead of the toolkit's show is mapped before its show
            // event: the server is held from that map.
            native->setProperty(kCentreGravityAtMap, true);
        }
    }

    ~CentreGravityAtMap() override
    {
        if (mHeld) // the window went while being shown
            releaseServer(xConnection());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWindow->windowHandle() && event->type() == QEvent::Show)
            hold();
        else if (watched == mWindow && event->type() == QEvent::ShowToParent) // once mapped
            release();
        return false;
    }

private:
    void hold()
    {
        if (mHeld)
            return;
        mHeld = true;
        holdServer(xConnection());
        // Never held beyond this turn of the event loop, whatever the show did.
        QTimer::singleShot(0, this, [this] { release(); });
    }

    void release()
    {
        if (!mHeld)
            return;
        // The toolkit has written the hints again at the show; where the window is
        // shown as it was last time, just as they were then: they were read ahead, not
        // here, which would hold the server for a round trip.
        QWindow *native = mWindow->windowHandle();
        const QRect shown = mWindow->geometry();
        const bool asLastShown = native && native->property(kHintsWrittenFor).toRect() == shown;
        askCentreGravity(xConnection(), static_cast<uint32_t>(mWindow->winId()), asLastShown);
        if (native)
            native->setProperty(kHintsWrittenFor, shown);
        releaseServer(xConnection());
        mHeld = false;
        finish();
    }

    void finish()
    {
        mWindow->removeEventFilter(this);
        if (QWindow *native = mWindow->windowHandle()) {
            native->removeEventFilter(this);
            native->setProperty(kCentreGravityAtMap, QVariant());
        }
        deleteLater();
    }

    QWidget *mWindow;
    bool mHeld = false;
};

// Should the window manager have placed it elsewhere all the same: watches the shown
// window until its frame is known and asks for the centre again, once, then goes. The frame
// comes as a property of the window manager's, which the toolkit turns into no event
// of the window's: besides the window's own events, a short timer looks. Nothing is
// asked before the window's first frame, which would wait for the answers: the first
// look is made just after it.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(QWidget *window) : QObject(window), mWindow(window), mNative(window->windowHandle())
    {
        window->installEventFilter(this);
        mNative->installEventFilter(this);
        mLook.setInterval(10);
        connect(&mLook, &QTimer::timeout, this, [this] { correct(); });
        if (window->isVisible())
            start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mNative) {
            // Delivered before the frame is painted; the look comes after it.
            if (event->type() == QEvent::Expose && mNative->isExposed() && !mCorrected)
                QTimer::singleShot(0, this, [this] { correct(); });
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            start();
            break;
        case QEvent::Resize:
            // A box that lays itself out again once shown (a message box on a busy
            // machine) grows from its corner: centred again at its new size.
            if (mCorrected)
                centre();
            else
                correct();
            break;
        case QEvent::Move:
        case QEvent::Expose:
            if (!mCorrected)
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
        if (mNative)
            mNative->removeEventFilter(this);
        deleteLater();
    }

    void correct()
    {
        if (!mShown.isValid() || !mLook.isActive() || !mNative || !mNative->isExposed())
            return;
        xcb_connection_t *connection = xConnection();
        const auto id = static_cast<uint32_t>(mWindow->winId());
        const std::optional<QMargins> frame =
            connection ? margins(frameExtentsOf(connection, id)) : std::nullopt;
        if (!frame) {
            if (mShown.hasExpired(2000))
                stop(); // no frame: nothing to correct
            return;
        }
        // Asked again as at the map, frame centred on the window by gravity, whether
        // or not the toolkit has heard yet where the window is: right whatever the
        // frame and wherever the window manager's own rules put it meanwhile (awesome's
        // stock rules move a window off any other), and the same request again where
        // it was already right. The toolkit's own move would write its static gravity
        // back.
        centre();
        // Once per showing, but for a size of its own it takes in its first second:
        // the user may move it after.
        mCorrected = true;
        mLook.stop();
        QTimer::singleShot(1000, this, [this] { stop(); });
    }

    void centre()
    {
        xcb_connection_t *connection = xConnection();
        if (!connection)
            return;
        const auto id = static_cast<uint32_t>(mWindow->winId());
        const QRect screen = screenOf(mWindow);
        const QPoint centred = centredTopLeft(screen.size(), mWindow->size()) + screen.topLeft();
        askCentreGravity(connection, id);
        moveWindow(connection, id, centred.x(), centred.y());
    }

    QWidget *mWindow;
    QPointer<QWindow> mNative;
    QElapsedTimer mShown;
    QTimer mLook;
    bool mCorrected = false;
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
    // With no window manager there is no frame to ask about, and nobody reads the
    // gravity in the hints.
    if (xcb_connection_t *connection = xConnection(); connection && !windowManagerRuns(connection)) {
        place(window, screen, QMargins());
        return;
    }
    // A window once centred by gravity keeps that gravity in its hints, and the frame
    // its window manager left on it says nothing of the next map: it is centred so again.
    QWindow *shownBefore = window->windowHandle();
    const bool byGravity = shownBefore && shownBefore->property(kCentredByGravity).toBool();
    const std::optional<QMargins> known = byGravity ? std::nullopt : frameBeforeMap(window);
    place(window, screen, known.value_or(QMargins()));
    if (known || !xConnection())
        return;
    window->windowHandle()->setProperty(kCentredByGravity, true);
    new CentreGravityAtMap(window);
    new FrameWatch(window);
}
