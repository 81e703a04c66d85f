#include "platform/display/X11ServerTime.h"

#include "platform/display/X11Basics.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <ctime>
#include <utility>
#include <vector>

namespace {

// Properties of our own, changed to learn the time for a show and, apart from those
// answers, whether the server's clock is ours; their names keep their atoms as long
// as the server runs.
struct ProbeAtoms {
    xcb_atom_t time = XCB_ATOM_NONE;
    xcb_atom_t clock = XCB_ATOM_NONE;
};

const ProbeAtoms &probeAtoms(xcb_connection_t *connection)
{
    static const ProbeAtoms atoms = [connection] {
        const char *const names[] = {"_ZANFOR_SERVER_TIME", "_ZANFOR_SERVER_CLOCK"};
        const auto found = internAtoms(connection, names);
        return ProbeAtoms{found[0], found[1]};
    }();
    return atoms;
}

int64_t monotonicMs()
{
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now); // cannot fail for the monotonic clock
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The toolkit stamps its own requests of a show (the user time, the activation, the
// focus) with the latest time it knows, which it otherwise learns from events only.
void tellToolkitTime(xcb_timestamp_t time)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return;
    using SetTime = void (*)(QScreen *, xcb_timestamp_t);
    // The xcb platform's own resource, a function (through void *, as it hands it).
    const auto function = reinterpret_cast<void *>(native->nativeResourceFunctionForScreen("setapptime"));
    if (const auto setTime = reinterpret_cast<SetTime>(function))
        setTime(screen, time);
}

// An answer is of the time it was asked at: one asked ahead serves the show that
// follows it within this while, and a later show asks again.
constexpr int kFreshMs = 2000;
// Should the change never come back, the window is shown all the same after this.
constexpr int kGiveUpMs = 250;

// The last ask, for which window, and what came back; each answer serves one show.
class ServerTimeProbe final : public QObject, public QAbstractNativeEventFilter {
public:
    static ServerTimeProbe &instance()
    {
        static auto *probe = new ServerTimeProbe(qApp);
        return *probe;
    }

    void learnClock(xcb_connection_t *connection, xcb_window_t window)
    {
        if (mClock != Clock::Unknown || mClockAsked)
            return;
        mClockAsked = true;
        mClockWindow = window;
        mClockAtom = probeAtoms(connection).clock;
        mClockAskedAtMs = monotonicMs();
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, mClockAtom, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection);
    }

    bool clockGivesTime() const { return mClock == Clock::Local; }

    void ask(xcb_connection_t *connection, xcb_window_t window)
    {
        finish(); // the waiters for an earlier ask get what there is
        mWindow = window;
        mAtom = probeAtoms(connection).time;
        mAsked = true;
        mAnswered = false;
        mAskedAt.start();
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, mAtom, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection);
    }

    void after(xcb_connection_t *connection, xcb_window_t window, std::function<void(xcb_timestamp_t)> then)
    {
        if (clockGivesTime()) {
            const xcb_timestamp_t time = serverTimeByLocalClock(monotonicMs());
            tellToolkitTime(time);
            then(time);
            return;
        }
        if (window != mWindow || (!mAsked && !mAnswered) || mAskedAt.hasExpired(kFreshMs))
            ask(connection, window);
        mWaiting.push_back(std::move(then));
        if (mAnswered)
            finish();
        else if (!mGiveUp.isActive())
            mGiveUp.start(kGiveUpMs);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || (!mAsked && !mClockAsked))
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        if (mClockAsked && change->window == mClockWindow && change->atom == mClockAtom) {
            mClockAsked = false;
            mClock =
                stampOfLocalClock(change->time, mClockAskedAtMs, monotonicMs()) ? Clock::Local : Clock::Other;
        } else if (mAsked && change->window == mWindow && change->atom == mAtom) {
            mAsked = false;
            mAnswered = true;
            mTime = change->time;
            // Once the toolkit has handled the event itself, and so knows the time too.
            if (!mWaiting.empty())
                QTimer::singleShot(0, this, [this] { finish(); });
        }
        return false;
    }

private:
    explicit ServerTimeProbe(QObject *parent) : QObject(parent)
    {
        mGiveUp.setSingleShot(true);
        connect(&mGiveUp, &QTimer::timeout, this, [this] { finish(); });
        qApp->installNativeEventFilter(this);
    }

    void finish()
    {
        mGiveUp.stop();
        if (mWaiting.empty())
            return;
        const xcb_timestamp_t time = mAnswered ? mTime : 0;
        mAsked = mAnswered = false; // spent, or given up on: a late answer is for nobody
        const std::vector<std::function<void(xcb_timestamp_t)>> waiting = std::exchange(mWaiting, {});
        for (const auto &then : waiting)
            then(time);
    }

    // Asked once: a server's clock stays what it is as long as the connection does.
    enum class Clock { Unknown, Local, Other };
    Clock mClock = Clock::Unknown;
    bool mClockAsked = false;
    xcb_window_t mClockWindow = XCB_WINDOW_NONE;
    xcb_atom_t mClockAtom = XCB_ATOM_NONE;
    int64_t mClockAskedAtMs = 0;

    xcb_window_t mWindow = XCB_WINDOW_NONE;
    xcb_atom_t mAtom = XCB_ATOM_NONE;
    bool mAsked = false;
    bool mAnswered = false;
    xcb_timestamp_t mTime = 0;
    QElapsedTimer mAskedAt;
    QTimer mGiveUp;
    std::vector<std::function<void(xcb_timestamp_t)>> mWaiting;
};

} // namespace

void learnServerClock(xcb_connection_t *connection, xcb_window_t window)
{
    ServerTimeProbe::instance().learnClock(connection, window);
}

void askServerTime(xcb_connection_t *connection, xcb_window_t window)
{
    ServerTimeProbe &probe = ServerTimeProbe::instance();
    if (!probe.clockGivesTime())
        probe.ask(connection, window);
}

void afterServerTime(xcb_connection_t *connection, xcb_window_t window,
                     std::function<void(xcb_timestamp_t)> then)
{
    ServerTimeProbe::instance().after(connection, window, std::move(then));
}

bool stampOfLocalClock(uint32_t stamp, int64_t askedMs, int64_t seenMs)
{
    // Unsigned differences, as the 32 bits of a stamp wrap: the stamp lies between the
    // ask, less the lag, and the sight.
    const auto earliest = static_cast<uint32_t>(askedMs - kServerClockLagMs);
    return seenMs >= askedMs && uint32_t(stamp - earliest) <= uint32_t(seenMs - askedMs + kServerClockLagMs);
}

uint32_t serverTimeByLocalClock(int64_t nowMs) { return static_cast<uint32_t>(nowMs - kServerClockLagMs); }
