/* Started by the end-to-end tests as a client of the compositor: asks it for an
 * xdg-activation token, as a launcher does before it starts a program, and prints
 * it. Exits 1, saying why, when the compositor gives none. */
#include "xdg-activation-v1-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <wayland-client.h>

/* Handed to both listeners as their data. The callbacks fill it while main() waits in a roundtrip,
   so a member that is still NULL afterwards means that nothing came. The token is a copy that
   main() frees. */
struct found {
    struct xdg_activation_v1 *activation;
    char *token;
};

static void note_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                        uint32_t version)
{
    (void)version;
    struct found *found = data;
    /* Called once for each global the compositor announces; the others are passed over. Version 1
       is bound whatever higher version is offered. */
    if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        found->activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

/* Needed although it does nothing: libwayland aborts when an event has no handler. */
static void ignore_removal(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {note_global, ignore_removal};

static void take_token(void *data, struct xdg_activation_token_v1 *token, const char *text)
{
    (void)token;
    struct found *found = data;
    /* The text belongs to libwayland and is gone after the callback, hence the copy. */
    found->token = strdup(text);
}

static const struct xdg_activation_token_v1_listener token_listener = {take_token};

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "activation_token: no compositor to connect to\n");
        return 1;
    }
    struct found found = {NULL, NULL};
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &found);
    /* The roundtrip returns once the compositor has handled the registry request, so its globals
       have been announced by then. */
    if (wl_display_roundtrip(display) < 0 || !found.activation) {
        fprintf(stderr, "activation_token: the compositor offers no xdg_activation_v1\n");
        return 1;
    }
    struct xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(found.activation);
    xdg_activation_token_v1_add_listener(token, &token_listener, &found);
    xdg_activation_token_v1_commit(token);
    /* The listener is set before the commit so that the answer finds it. One roundtrip is the
       whole wait: a token that has not come by then, or an empty one, counts as none. */
    if (wl_display_roundtrip(display) < 0 || !found.token || !found.token[0]) {
        fprintf(stderr, "activation_token: the compositor gave no token\n");
        return 1;
    }
    /* Only the token goes to standard output; complaints go to standard error, so a caller can
       read the output as it is. */
    printf("%s\n", found.token);
    free(found.token);
    xdg_activation_token_v1_destroy(token);
    xdg_activation_v1_destroy(found.activation);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
