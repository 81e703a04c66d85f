#include "platform/display/WaylandActivation.h"

#include "xdg-activation-v1-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct QueueDeleter {
    void operator()(wl_event_queue *queue) const { wl_event_queue_destroy(queue); }
};
struct WrapperDeleter {
    void operator()(wl_display *wrapper) const { wl_proxy_wrapper_destroy(wrapper); }
};
struct RegistryDeleter {
    void operator()(wl_registry *registry) const { wl_registry_destroy(registry); }
};
struct ActivationDeleter {
    void operator()(xdg_activation_v1 *activation) const { xdg_activation_v1_destroy(activation); }
};
struct TokenDeleter {
    void operator()(xdg_activation_token_v1 *token) const { xdg_activation_token_v1_destroy(token); }
};

// The names the compositor offers the globals under; 0 while none was seen.
struct Offered {
    uint32_t activation = 0;
    bool seat = false;
};

void noteGlobal(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t)
{
    auto *offered = static_cast<Offered *>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        offered->activation = name;
    else if (std::strcmp(interface, wl_seat_interface.name) == 0)
        offered->seat = true;
}

void ignoreRemoval(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {noteGlobal, ignoreRemoval};

// The toolkit's threads dispatch the default queue, and would meet events of objects
// they do not know: the look-up's events come to a queue that only this process's
// calls here dispatch, and its objects go before the queue does (the members' order).
class PrivateRegistry {
public:
    explicit PrivateRegistry(wl_display *display)
        : mDisplay(display), mQueue(wl_display_create_queue(display))
    {
        if (!mQueue)
            return;
        mWrapper.reset(static_cast<wl_display *>(wl_proxy_create_wrapper(display)));
        if (!mWrapper)
            return;
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(mWrapper.get()), mQueue.get());
        mRegistry.reset(wl_display_get_registry(mWrapper.get()));
        if (!mRegistry)
            return;
        // Fails only for a registry that has a listener already, and it is new.
        (void)wl_registry_add_listener(mRegistry.get(), &kRegistryListener, &mOffered);
        mValid = roundtrip();
    }

    bool valid() const { return mValid; }
    const Offered &offered() const { return mOffered; }
    bool roundtrip() { return wl_display_roundtrip_queue(mDisplay, mQueue.get()) >= 0; }

    std::unique_ptr<xdg_activation_v1, ActivationDeleter> bindActivation()
    {
        return std::unique_ptr<xdg_activation_v1, ActivationDeleter>(static_cast<xdg_activation_v1 *>(
            wl_registry_bind(mRegistry.get(), mOffered.activation, &xdg_activation_v1_interface, 1)));
    }

private:
    wl_display *mDisplay;
    std::unique_ptr<wl_event_queue, QueueDeleter> mQueue;
    std::unique_ptr<wl_display, WrapperDeleter> mWrapper;
    std::unique_ptr<wl_registry, RegistryDeleter> mRegistry;
    Offered mOffered;
    bool mValid = false;
};

void takeToken(void *data, xdg_activation_token_v1 *, const char *token)
{
    auto *taken = static_cast<ActivationToken *>(data);
    taken->token = QByteArray(token);
    taken->outcome = taken->token.isEmpty() ? TokenActivation::Failed : TokenActivation::Requested;
}

const xdg_activation_token_v1_listener kTokenListener = {takeToken};

} // namespace

TokenActivation activateSurfaceWithToken(wl_display *display, wl_surface *surface, const QByteArray &token)
{
    if (token.isEmpty() || token.size() > kMaxActivationTokenSize || token.contains('\0'))
        return TokenActivation::Unusable;
    PrivateRegistry registry(display);
    if (!registry.valid())
        return TokenActivation::Failed;
    if (registry.offered().activation == 0)
        return TokenActivation::NotOffered;
    const auto activation = registry.bindActivation();
    if (!activation)
        return TokenActivation::Failed;
    // The activation it asks for stands without the object.
    xdg_activation_v1_activate(activation.get(), token.constData(), surface);
    // A full socket keeps the request, which the toolkit's next flush sends.
    if (wl_display_flush(display) < 0 && errno != EAGAIN)
        return TokenActivation::Failed;
    return TokenActivation::Requested;
}

ActivationToken requestActivationToken(wl_display *display, wl_surface *surface,
                                       const std::function<LastInput()> &lastInput)
{
    PrivateRegistry registry(display);
    if (!registry.valid())
        return {};
    if (registry.offered().activation == 0)
        return {TokenActivation::NotOffered, {}};
    const auto activation = registry.bindActivation();
    if (!activation)
        return {};
    const std::unique_ptr<xdg_activation_token_v1, TokenDeleter> request(
        xdg_activation_v1_get_activation_token(activation.get()));
    if (!request)
        return {};
    ActivationToken taken;
    // Fails only for an object that has a listener already, and it is new.
    (void)xdg_activation_token_v1_add_listener(request.get(), &kTokenListener, &taken);
    // A compositor gives a token that brings a window forward only for the input of a
    // user who has the keyboard: without the seat and serial it would only mark it.
    const LastInput input = registry.offered().seat && lastInput ? lastInput() : LastInput{};
    if (input.seat && input.serial != 0)
        xdg_activation_token_v1_set_serial(request.get(), input.serial, input.seat);
    if (surface)
        xdg_activation_token_v1_set_surface(request.get(), surface);
    xdg_activation_token_v1_commit(request.get());
    // The compositor answers a commit at once, before the round trip's end.
    if (!registry.roundtrip() || taken.token.size() > kMaxActivationTokenSize)
        return {};
    return taken;
}

// unsetenv fails only for a malformed name, and this one is well formed.
void forgetStartActivationToken() { (void)unsetenv("XDG_ACTIVATION_TOKEN"); }
