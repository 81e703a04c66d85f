#include "platform/WaylandActivation.h"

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

// The name the compositor offers xdg_activation_v1 under; 0 while none was seen.
void noteGlobal(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t)
{
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        *static_cast<uint32_t *>(data) = name;
}

void ignoreRemoval(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {noteGlobal, ignoreRemoval};

} // namespace

TokenActivation activateSurfaceWithToken(wl_display *display, wl_surface *surface, const QByteArray &token)
{
    if (token.isEmpty() || token.size() > kMaxActivationTokenSize || token.contains('\0'))
        return TokenActivation::Unusable;
    // The toolkit's threads dispatch the default queue, and would meet events of
    // objects they do not know: the look-up's events come to a queue that only this
    // call dispatches, and its objects go before the queue does.
    const std::unique_ptr<wl_event_queue, QueueDeleter> queue(wl_display_create_queue(display));
    if (!queue)
        return TokenActivation::Failed;
    const std::unique_ptr<wl_display, WrapperDeleter> wrapper(
        static_cast<wl_display *>(wl_proxy_create_wrapper(display)));
    if (!wrapper)
        return TokenActivation::Failed;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper.get()), queue.get());
    const std::unique_ptr<wl_registry, RegistryDeleter> registry(wl_display_get_registry(wrapper.get()));
    if (!registry)
        return TokenActivation::Failed;
    uint32_t offered = 0;
    // Fails only for a registry that has a listener already, and it is new.
    (void)wl_registry_add_listener(registry.get(), &kRegistryListener, &offered);
    if (wl_display_roundtrip_queue(display, queue.get()) < 0)
        return TokenActivation::Failed;
    if (offered == 0)
        return TokenActivation::NotOffered;
    auto *activation = static_cast<xdg_activation_v1 *>(
        wl_registry_bind(registry.get(), offered, &xdg_activation_v1_interface, 1));
    if (!activation)
        return TokenActivation::Failed;
    xdg_activation_v1_activate(activation, token.constData(), surface);
    // The activation it asked for stands without the object.
    xdg_activation_v1_destroy(activation);
    // A full socket keeps the request, which the toolkit's next flush sends.
    if (wl_display_flush(display) < 0 && errno != EAGAIN)
        return TokenActivation::Failed;
    return TokenActivation::Requested;
}

// unsetenv fails only for a malformed name, and this one is well formed.
void forgetStartActivationToken() { (void)unsetenv("XDG_ACTIVATION_TOKEN"); }
