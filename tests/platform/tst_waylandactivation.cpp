/*
 * Checks activateSurfaceWithToken and requestActivationToken against a small Wayland compositor in
 * the same process. Each test starts the compositor, connects a libwayland client to the other end
 * of its socket pair, learns the globals in a first roundtrip, creates a surface and makes the
 * call. The compositor's handlers write down what arrives on their own thread, under a mutex, and
 * the test compares copies of those records with what it sent. A sync callback left pending across
 * the call shows whether the call dispatched events that were not its own.
 */
#include "platform/display/WaylandActivation.h"

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-activation-v1-server-protocol.h"

#include <QTest>

#include <wayland-client.h>
#include <wayland-server.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>

namespace {

// A compositor of the least kind, on a thread of its own and one end of a socket
// pair: surfaces, and xdg_activation_v1 when it offers it, whose activations it keeps.
class StandInCompositor final {
public:
    // The surface is kept as its protocol id, which is the same number on both sides of a
    // connection, so the test can compare it with the id of its own proxy.
    struct Activation {
        QByteArray token;
        uint32_t surface = 0;
    };
    /// What a token was asked for with.
    struct TokenRequest {
        // Zero means the client never sent the value; for seat and surface it cannot be mistaken
        // for an object, as Wayland has no object with id 0.
        uint32_t serial = 0;
        uint32_t seat = 0;
        uint32_t surface = 0;
    };
    static constexpr const char *kGivenToken = "given-token";

    explicit StandInCompositor(bool offersActivation, bool offersSeat = false) : mDisplay(wl_display_create())
    {
        wl_global_create(mDisplay, &wl_compositor_interface, 4, this, bindCompositor);
        if (offersActivation)
            wl_global_create(mDisplay, &xdg_activation_v1_interface, 1, this, bindActivation);
        if (offersSeat)
            wl_global_create(mDisplay, &wl_seat_interface, 1, this, bindSeat);
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            qFatal("no socket pair");
        // The server side owns ends[0] from here on. ends[1] is not closed by this class: it goes
        // to the client through clientEnd(), and wl_display_disconnect closes it.
        wl_client_create(mDisplay, ends[0]);
        mClientEnd = ends[1];
        // Started last: the globals and the client are made before a second thread exists, and the
        // mutex and the vectors, though declared after mThread, are already built.
        mThread = std::thread([this] { wl_display_run(mDisplay); });
    }
    // The loop must have ended and its thread be joined before the display is taken apart from
    // this thread. Destroying the clients also destroys their resources, which frees a
    // PendingToken the client left behind.
    ~StandInCompositor()
    {
        wl_display_terminate(mDisplay);
        mThread.join();
        wl_display_destroy_clients(mDisplay);
        wl_display_destroy(mDisplay);
    }
    StandInCompositor(const StandInCompositor &) = delete;
    StandInCompositor &operator=(const StandInCompositor &) = delete;

    int clientEnd() const { return mClientEnd; }
    // Gives out a copy, since the compositor's thread may add to the vector as soon as the lock is
    // gone. A request just sent is sure to be in it only after a roundtrip.
    std::vector<Activation> activations()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mActivations;
    }
    std::vector<TokenRequest> tokenRequests()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mTokenRequests;
    }

private:
    static void destroyResource(wl_client *, wl_resource *resource) { wl_resource_destroy(resource); }
    static void createSurface(wl_client *client, wl_resource *compositor, uint32_t id)
    {
        // The client sends nothing on it but its end.
        static const struct wl_surface_interface implementation = [] {
            // Starts with all handlers null and sets the one needed by name, so its place among
            // the others does not matter.
            struct wl_surface_interface only {};
            only.destroy = destroyResource;
            return only;
        }();
        wl_resource *surface =
            wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(compositor), id);
        wl_resource_set_implementation(surface, &implementation, nullptr, nullptr);
    }
    static void bindCompositor(wl_client *client, void *data, uint32_t version, uint32_t id)
    {
        static const struct wl_compositor_interface implementation = {createSurface, nullptr};
        wl_resource *resource = wl_resource_create(client, &wl_compositor_interface, int(version), id);
        wl_resource_set_implementation(resource, &implementation, data, nullptr);
    }
    // Runs on the compositor's thread. The token is copied because the string belongs to the
    // message being handled; the user data is the `this` given to wl_global_create, passed on by
    // bindActivation.
    static void activate(wl_client *, wl_resource *resource, const char *token, wl_resource *surface)
    {
        auto *self = static_cast<StandInCompositor *>(wl_resource_get_user_data(resource));
        const std::lock_guard<std::mutex> lock(self->mMutex);
        self->mActivations.push_back({QByteArray(token), wl_resource_get_id(surface)});
    }
    // A token request's state is the compositor's until its commit, answered at once.
    struct PendingToken {
        // Made in getToken and deleted by the resource's destructor, so it goes both when the
        // client destroys the token and when the connection ends. Only the compositor's thread
        // touches it, so the setters need no lock.
        StandInCompositor *compositor;
        TokenRequest request;
    };
    static PendingToken *pendingOf(wl_resource *token)
    {
        return static_cast<PendingToken *>(wl_resource_get_user_data(token));
    }
    static void setSerial(wl_client *, wl_resource *token, uint32_t serial, wl_resource *seat)
    {
        pendingOf(token)->request.serial = serial;
        pendingOf(token)->request.seat = wl_resource_get_id(seat);
    }
    // Present though it keeps nothing: a client may send an app id, and a null handler could not
    // take it.
    static void setAppId(wl_client *, wl_resource *, const char *) {}
    static void setSurface(wl_client *, wl_resource *token, wl_resource *surface)
    {
        pendingOf(token)->request.surface = wl_resource_get_id(surface);
    }
    // The request is recorded before the answer is sent. A client that has received its token
    // therefore finds the request in tokenRequests() without another roundtrip.
    static void commitToken(wl_client *, wl_resource *token)
    {
        PendingToken *pending = pendingOf(token);
        {
            const std::lock_guard<std::mutex> lock(pending->compositor->mMutex);
            pending->compositor->mTokenRequests.push_back(pending->request);
        }
        xdg_activation_token_v1_send_done(token, kGivenToken);
    }
    static void getToken(wl_client *client, wl_resource *resource, uint32_t id)
    {
        // Filled by position, so the handlers must stay in the order of the protocol's requests.
        static const struct xdg_activation_token_v1_interface implementation = {
            setSerial, setAppId, setSurface, commitToken, destroyResource};
        auto *self = static_cast<StandInCompositor *>(wl_resource_get_user_data(resource));
        wl_resource *token = wl_resource_create(client, &xdg_activation_token_v1_interface, 1, id);
        wl_resource_set_implementation(token, &implementation, new PendingToken{self, {}},
                                       [](wl_resource *gone) { delete pendingOf(gone); });
    }
    // Sends no capabilities, so the client gets a seat without devices; its id is all the tests
    // compare.
    static void bindSeat(wl_client *client, void *, uint32_t version, uint32_t id)
    {
        // The client sends nothing on it: it only names it in a token request.
        static const struct wl_seat_interface implementation = {};
        wl_resource *resource = wl_resource_create(client, &wl_seat_interface, int(version), id);
        wl_resource_set_implementation(resource, &implementation, nullptr, nullptr);
    }
    static void bindActivation(wl_client *client, void *data, uint32_t version, uint32_t id)
    {
        static const struct xdg_activation_v1_interface implementation = {destroyResource, getToken,
                                                                          activate};
        wl_resource *resource = wl_resource_create(client, &xdg_activation_v1_interface, int(version), id);
        wl_resource_set_implementation(resource, &implementation, data, nullptr);
    }

    wl_display *mDisplay;
    int mClientEnd = -1;
    std::thread mThread;
    std::mutex mMutex;
    std::vector<Activation> mActivations;
    std::vector<TokenRequest> mTokenRequests;
};

// The client's side: a connection with one surface, as the toolkit has for a window.
struct Client {
    // The compositor and seat stay null until noteCompositor binds them, and the seat stays null
    // for good when none is offered.
    wl_display *display = nullptr;
    wl_compositor *compositor = nullptr;
    wl_seat *seat = nullptr;
    wl_surface *surface = nullptr;
};

// Runs for each announced global during the first roundtrip. xdg_activation_v1 is passed over
// here, so the calls under test have to find it from the display alone. The versions bound, 4 and
// 1, are those the compositor announces; asking for more would be a protocol error.
void noteCompositor(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *client = static_cast<Client *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        client->compositor =
            static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0)
        client->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void ignoreRemoval(void *, wl_registry *, uint32_t) {}

// The event comes once, so the callback is destroyed here and the tests keep no pointer to it.
void noteDone(void *data, wl_callback *callback, uint32_t)
{
    *static_cast<bool *>(data) = true;
    wl_callback_destroy(callback);
}

} // namespace

Q_DECLARE_METATYPE(TokenActivation)

class TestWaylandActivation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTokenGoesToTheCompositorForTheSurface_data();
    void theTokenGoesToTheCompositorForTheSurface();
    void aTokenIsAskedForWithTheLastInput_data();
    void aTokenIsAskedForWithTheLastInput();
};

void TestWaylandActivation::theTokenGoesToTheCompositorForTheSurface_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<TokenActivation>("expected");
    QTest::newRow("offered") << true << QByteArray("token-1") << TokenActivation::Requested;
    // Together with the row of one byte more, this holds the limit from both sides:
    // kMaxActivationTokenSize is still sent, kMaxActivationTokenSize + 1 is not.
    QTest::newRow("the longest token")
        << true << QByteArray(kMaxActivationTokenSize, 't') << TokenActivation::Requested;
    QTest::newRow("not offered, as by weston")
        << false << QByteArray("token-1") << TokenActivation::NotOffered;
    // The unusable tokens are tried with activation offered, so the refusal can only come from the
    // token.
    QTest::newRow("empty") << true << QByteArray() << TokenActivation::Unusable;
    QTest::newRow("longer than the longest")
        << true << QByteArray(kMaxActivationTokenSize + 1, 't') << TokenActivation::Unusable;
    // Sent, it would end the connection the whole program shares.
    QTest::newRow("too long for a message") << true << QByteArray(8192, 't') << TokenActivation::Unusable;
}

void TestWaylandActivation::theTokenGoesToTheCompositorForTheSurface()
{
    QFETCH(bool, offered);
    QFETCH(QByteArray, token);
    QFETCH(TokenActivation, expected);
    StandInCompositor compositor(offered);
    Client client;
    client.display = wl_display_connect_to_fd(compositor.clientEnd());
    QVERIFY(client.display);
    static const wl_registry_listener listener = {noteCompositor, ignoreRemoval};
    wl_registry *registry = wl_display_get_registry(client.display);
    QCOMPARE(wl_registry_add_listener(registry, &listener, &client), 0);
    QVERIFY(wl_display_roundtrip(client.display) >= 0);
    QVERIFY(client.compositor);
    // Only queued at this point. It still reaches the compositor before the activation, because
    // requests on one connection keep their order.
    client.surface = wl_compositor_create_surface(client.compositor);

    // An event of the toolkit's, on its way when the call runs: the toolkit's own
    // threads dispatch it, never the call.
    bool toolkitEventDispatched = false;
    static const wl_callback_listener done = {noteDone};
    // The callback belongs to the display's default queue. A plain wl_display_roundtrip within the
    // call would dispatch that queue, set the flag and fail the check after it.
    QCOMPARE(wl_callback_add_listener(wl_display_sync(client.display), &done, &toolkitEventDispatched), 0);
    QCOMPARE(activateSurfaceWithToken(client.display, client.surface, token), expected);
    QVERIFY(!toolkitEventDispatched);

    // The connection is whole, and the compositor has seen all that was sent.
    QVERIFY(wl_display_roundtrip(client.display) >= 0);
    QVERIFY(toolkitEventDispatched);
    const std::vector<StandInCompositor::Activation> activations = compositor.activations();
    if (expected == TokenActivation::Requested) {
        QCOMPARE(activations.size(), std::size_t(1));
        QCOMPARE(activations[0].token, token);
        QCOMPARE(activations[0].surface, wl_proxy_get_id(reinterpret_cast<wl_proxy *>(client.surface)));
    } else {
        QVERIFY(activations.empty());
    }

    // Proxies go before their display. The compositor was declared first, so it is destroyed last,
    // after the client has disconnected.
    wl_surface_destroy(client.surface);
    wl_compositor_destroy(client.compositor);
    wl_registry_destroy(registry);
    wl_display_disconnect(client.display);
}

void TestWaylandActivation::aTokenIsAskedForWithTheLastInput_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("seat");
    QTest::addColumn<TokenActivation>("expected");
    QTest::newRow("offered, with a seat") << true << true << TokenActivation::Requested;
    // The toolkit has no input device to ask: asking it would fail.
    QTest::newRow("offered, no seat") << true << false << TokenActivation::Requested;
    QTest::newRow("not offered, as by weston") << false << true << TokenActivation::NotOffered;
}

void TestWaylandActivation::aTokenIsAskedForWithTheLastInput()
{
    QFETCH(bool, offered);
    QFETCH(bool, seat);
    QFETCH(TokenActivation, expected);
    StandInCompositor compositor(offered, seat);
    Client client;
    client.display = wl_display_connect_to_fd(compositor.clientEnd());
    QVERIFY(client.display);
    static const wl_registry_listener listener = {noteCompositor, ignoreRemoval};
    wl_registry *registry = wl_display_get_registry(client.display);
    QCOMPARE(wl_registry_add_listener(registry, &listener, &client), 0);
    QVERIFY(wl_display_roundtrip(client.display) >= 0);
    QVERIFY(client.compositor);
    // Makes sure the row's seat, or its absence, has reached the client before the call depends on
    // it.
    QCOMPARE(client.seat != nullptr, seat);
    client.surface = wl_compositor_create_surface(client.compositor);

    bool toolkitEventDispatched = false;
    static const wl_callback_listener done = {noteDone};
    QCOMPARE(wl_callback_add_listener(wl_display_sync(client.display), &done, &toolkitEventDispatched), 0);
    bool asked = false;
    // The function stands for the toolkit's knowledge of the last input and notes that it was
    // called. Its serial, 42, is looked for again in the compositor's record.
    const ActivationToken token = requestActivationToken(client.display, client.surface, [&client, &asked] {
        asked = true;
        return LastInput{client.seat, 42};
    });
    QCOMPARE(token.outcome, expected);
    QVERIFY(!toolkitEventDispatched);
    // True only in the first row. Without a seat there is nobody to ask, and without activation
    // the answer would be of no use.
    QCOMPARE(asked, offered && seat);

    const std::vector<StandInCompositor::TokenRequest> requests = compositor.tokenRequests();
    if (expected == TokenActivation::Requested) {
        QCOMPARE(token.token, QByteArray(StandInCompositor::kGivenToken));
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(requests[0].surface, wl_proxy_get_id(reinterpret_cast<wl_proxy *>(client.surface)));
        // With a seat, 42 and the seat's id must arrive; without one, both stay at the 0 that
        // TokenRequest starts with, while the surface is named in either case.
        QCOMPARE(requests[0].serial, seat ? 42u : 0u);
        QCOMPARE(requests[0].seat, seat ? wl_proxy_get_id(reinterpret_cast<wl_proxy *>(client.seat)) : 0u);
    } else {
        QVERIFY(token.token.isEmpty());
        QVERIFY(requests.empty());
    }
    QVERIFY(wl_display_roundtrip(client.display) >= 0);
    QVERIFY(toolkitEventDispatched);

    wl_surface_destroy(client.surface);
    // Null in the row without a seat, and wl_seat_destroy needs a real proxy.
    if (client.seat)
        wl_seat_destroy(client.seat);
    wl_compositor_destroy(client.compositor);
    wl_registry_destroy(registry);
    wl_display_disconnect(client.display);
}

// Runs without a GUI application, so the only Wayland connection is the one each test opens
// itself.
QTEST_GUILESS_MAIN(TestWaylandActivation)
#include "tst_waylandactivation.moc"
