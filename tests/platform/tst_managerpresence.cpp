#include "platform/display/X11ManagerPresence.h"

#include "support/OwnXServer.h"

#include <QTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// A window manager as the server sees one: the client that redirects the root's
// substructure.
Connection startManaging(const QByteArray &display)
{
    Connection manager(xcb_connect(display.constData(), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(manager.get())).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(manager.get(), root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_request_check(manager.get(), selected));
    return manager;
}

} // namespace

class TestManagerPresence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aShowGoesByTheLastAnswersUntilTheNewAreIn();
};

// A show asks again at each request and never waits for the answer when it has one
// from before: the one before holds until the new answers are read, then they do.
void TestManagerPresence::aShowGoesByTheLastAnswersUntilTheNewAreIn()
{
    OwnXServer server;
    QVERIFY2(server.start(), qPrintable(server.why()));
    const QByteArray display = server.display();
    const Connection connection(xcb_connect(display.constData(), nullptr));
    QVERIFY(!xcb_connection_has_error(connection.get()));

    knowWhetherWindowManagerRuns(connection.get());
    QVERIFY(!windowManagerRuns(connection.get()));

    Connection manager = startManaging(display);
    askWhetherWindowManagerRuns(connection.get());
    // Not even sent yet: no answer can be in, and none is waited for.
    QVERIFY(!windowManagerRuns(connection.get()));
    xcb_flush(connection.get());
    QTRY_VERIFY(windowManagerRuns(connection.get()));

    manager.reset();
    askWhetherWindowManagerRuns(connection.get());
    QVERIFY(windowManagerRuns(connection.get()));
    xcb_flush(connection.get());
    QTRY_VERIFY(!windowManagerRuns(connection.get()));

    // The answers to an ask never read go with the next ask.
    manager = startManaging(display);
    askWhetherWindowManagerRuns(connection.get());
    askWhetherWindowManagerRuns(connection.get());
    xcb_flush(connection.get());
    QTRY_VERIFY(windowManagerRuns(connection.get()));
    knowWhetherWindowManagerRuns(connection.get());
    QVERIFY(windowManagerRuns(connection.get()));

    QVERIFY(server.stop());
}

QTEST_GUILESS_MAIN(TestManagerPresence)
#include "tst_managerpresence.moc"
