/*
 * Checks how 32-bit X server timestamps are matched with the machine's monotonic clock in
 * milliseconds. The table tests give stampOfLocalClock and serverTimeByLocalClock made-up times,
 * including ones around the 32-bit wrap. The last test takes real stamps from a private server,
 * reading the clock before each request and after its event, so that the stamp must fall between
 * the two readings, give or take the allowed lag.
 */
#include "platform/display/X11ServerTime.h"

#include "support/OwnXServer.h"

#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

int64_t monotonicMs()
{
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The number of distinct 32-bit stamps, 4294967296. A multiple of it has low bits of zero, so
// kWrap * 3 is an instant whose stamp is 0.
constexpr int64_t kWrap = int64_t(std::numeric_limits<uint32_t>::max()) + 1;

} // namespace

class TestServerTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aStampIsOfTheLocalClockOnlyBetweenTheAskAndTheSight_data();
    void aStampIsOfTheLocalClockOnlyBetweenTheAskAndTheSight();
    void theClockNeverGivesATimeLaterThanTheServers();
    void aServerOnThisMachineStampsWithTheLocalClock();
};

void TestServerTime::aStampIsOfTheLocalClockOnlyBetweenTheAskAndTheSight_data()
{
    QTest::addColumn<int64_t>("asked");
    QTest::addColumn<int64_t>("seen");
    QTest::addColumn<int64_t>("stamp");
    QTest::addColumn<bool>("local");
    const int64_t t = 5'000'000;
    QTest::newRow("at the ask") << t << t + 1 << t << true;
    QTest::newRow("at the sight") << t << t + 1 << t + 1 << true;
    // The lag is the earliest stamp still accepted; the next row goes one millisecond further back
    // and is refused.
    QTest::newRow("a coarse clock's lag behind the ask") << t << t << t - kServerClockLagMs << true;
    QTest::newRow("more than the lag behind the ask") << t << t + 3 << t - kServerClockLagMs - 1 << false;
    QTest::newRow("after the sight") << t << t + 3 << t + 4 << false;
    QTest::newRow("another machine's clock") << t << t + 1 << t + 86'400'000 << false;
    QTest::newRow("a clock seconds behind") << t << t + 1 << t - 3000 << false;
    // A stamp has 32 bits: the local clock reads on past them.
    QTest::newRow("past the wrap") << kWrap * 3 - 1 << kWrap * 3 + 1 << int64_t(0) << true;
    // The stamp kWrap - 1 stands for kWrap * 3 - 1, one millisecond before the ask, and passes
    // only because of the lag.
    QTest::newRow("before the wrap") << kWrap * 3 << kWrap * 3 + 1 << kWrap - 1 << true;
    // The stamp 2 stands for kWrap * 3 + 2, one millisecond after the sight.
    QTest::newRow("past the wrap, later than the sight")
        << kWrap * 3 - 1 << kWrap * 3 + 1 << int64_t(2) << false;
}

void TestServerTime::aStampIsOfTheLocalClockOnlyBetweenTheAskAndTheSight()
{
    QFETCH(int64_t, asked);
    QFETCH(int64_t, seen);
    QFETCH(int64_t, stamp);
    QFETCH(bool, local);
    QCOMPARE(stampOfLocalClock(static_cast<uint32_t>(stamp), asked, seen), local);
}

void TestServerTime::theClockNeverGivesATimeLaterThanTheServers()
{
    // The server's coarse clock may lag the precise one by a tick and drops the rest of
    // its millisecond: the time read from the clock is that far behind.
    const int64_t now = 7'000'123;
    QCOMPARE(serverTimeByLocalClock(now), uint32_t(now - kServerClockLagMs));
    QCOMPARE(serverTimeByLocalClock(kWrap + 1), uint32_t(kWrap + 1 - kServerClockLagMs));
    // With ask and sight at the same instant, the computed time lies exactly on the lower bound
    // that is accepted.
    QVERIFY(stampOfLocalClock(serverTimeByLocalClock(now), now, now));
}

// The assumption the resident's shows rest on, against a real server: each answer to
// a change is of the local clock, and the time the clock gives just before the change
// is never later than the answer's stamp.
void TestServerTime::aServerOnThisMachineStampsWithTheLocalClock()
{
    OwnXServer server;
    QVERIFY2(server.start(), qPrintable(server.why()));
    const QByteArray display = server.display();

    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    QVERIFY(connection && !xcb_connection_has_error(connection));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    for (int round = 0; round < 50; ++round) {
        // Both clock values are taken before the request is sent, so the server's stamp cannot
        // belong to an earlier moment.
        const int64_t asked = monotonicMs();
        const uint32_t byClock = serverTimeByLocalClock(asked);
        // Appending no bytes leaves the property's content alone, yet the server still reports the
        // change with a timestamp.
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection);
        xcb_generic_event_t *event = nullptr;
        // Other events are freed and passed over. A null event means the connection failed, and
        // the check below reports it. The mask removes the bit that marks an event sent by another
        // client.
        while ((event = xcb_wait_for_event(connection)) &&
               (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            std::free(event);
        QVERIFY(event);
        const uint32_t stamp = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        std::free(event);
        const int64_t seen = monotonicMs();
        QVERIFY2(
            stampOfLocalClock(stamp, asked, seen),
            qPrintable(QStringLiteral("stamp %1 asked at %2, seen at %3").arg(stamp).arg(asked).arg(seen)));
        // The signed difference keeps the order right across the wrap: a stamp of 1 against a
        // clock value of 4294967295 gives 2, not a huge negative number.
        QVERIFY2(
            int32_t(stamp - byClock) >= 0,
            qPrintable(
                QStringLiteral("the clock gave %1, later than the server's %2").arg(byClock).arg(stamp)));
    }
    xcb_disconnect(connection);
    QVERIFY(server.stop());
}

QTEST_GUILESS_MAIN(TestServerTime)
#include "tst_servertime.moc"
