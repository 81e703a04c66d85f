#include "platform/display/X11ServerTime.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// A property of our own, changed to learn the time; its name keeps its atom as long as
// the server runs.
xcb_atom_t probeAtom(xcb_connection_t *connection)
{
    static const xcb_atom_t atom = [connection] {
        const char name[] = "_ZANFOR_SERVER_TIME";
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }();
    return atom;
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

    void ask(xcb_connection_t *connection, xcb_window_t window)
    {
        finish(); // the waiters for an earlier ask get what there is
        mWindow = window;
        mAtom = probeAtom(connection);
        mAsked = true;
        mAnswered = false;
        mAskedAt.start();
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, mAtom, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection);
    }

    void after(xcb_connection_t *connection, xcb_window_t window, std::function<void(xcb_timestamp_t)> then)
    {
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
        if (type != "xcb_generic_event_t" || !mAsked)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        if (change->window == mWindow && change->atom == mAtom) {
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

void askServerTime(xcb_connection_t *connection, xcb_window_t window)
{
    ServerTimeProbe::instance().ask(connection, window);
}

void afterServerTime(xcb_connection_t *connection, xcb_window_t window,
                     std::function<void(xcb_timestamp_t)> then)
{
    ServerTimeProbe::instance().after(connection, window, std::move(then));
}
