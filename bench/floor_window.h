/* The floor of a pop-up: what any launcher must do to show itself, with nothing
 * else. A plain xcb window of the launcher's size, named as a window manager wants
 * (_NET_WM_PID, so that the timer finds it), with one line of text drawn in the core
 * font at each exposure; Esc ends it. Where no window manager runs, nobody else gives it
 * the keyboard: it takes the focus itself once it is viewable. Shared by the cold floor client and the
 * resident floor server. */
#ifndef ZANFOR_FLOOR_WINDOW_H
#define ZANFOR_FLOOR_WINDOW_H

#include <xcb/xcb.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define FLOOR_WIDTH 360
#define FLOOR_HEIGHT 230
#define FLOOR_TEXT "Program number 1"
#define FLOOR_ESCAPE_KEYCODE 9 /* Esc on the X servers the benchmark runs */

struct floor_window {
    xcb_connection_t *c;
    xcb_window_t window;
    xcb_gcontext_t gc;
    xcb_atom_t active;
    int managed; /* an EWMH window manager runs */
};

static xcb_atom_t floor_atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    const xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return atom;
}

/* Made, not mapped; 0 when there is no display. */
static int floor_window_make(struct floor_window *f)
{
    f->c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(f->c))
        return 0;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(f->c)).data;
    f->window = xcb_generate_id(f->c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(f->c, XCB_COPY_FROM_PARENT, f->window, screen->root,
                      (int16_t)((screen->width_in_pixels - FLOOR_WIDTH) / 2),
                      (int16_t)((screen->height_in_pixels - FLOOR_HEIGHT) / 2), FLOOR_WIDTH, FLOOR_HEIGHT, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const uint32_t pid = (uint32_t)getpid();
    xcb_change_property(f->c, XCB_PROP_MODE_REPLACE, f->window, floor_atom(f->c, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(f->c, XCB_PROP_MODE_REPLACE, f->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5,
                        "Floor");
    const xcb_font_t font = xcb_generate_id(f->c);
    xcb_open_font(f->c, font, 5, "fixed");
    f->gc = xcb_generate_id(f->c);
    const uint32_t gc_values[] = {screen->black_pixel, screen->white_pixel, font};
    xcb_create_gc(f->c, f->gc, f->window, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, gc_values);
    f->active = floor_atom(f->c, "_NET_ACTIVE_WINDOW");
    xcb_get_property_reply_t *check = xcb_get_property_reply(
        f->c,
        xcb_get_property(f->c, 0, screen->root, floor_atom(f->c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                         0, 1),
        NULL);
    f->managed = check && xcb_get_property_value_length(check) == 4;
    free(check);
    xcb_flush(f->c);
    return 1;
}

/* Mapped and asked to be active, as a direct user action. */
static void floor_window_show(struct floor_window *f)
{
    xcb_map_window(f->c, f->window);
    xcb_client_message_event_t e;
    memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = f->window;
    e.type = f->active;
    e.data.data32[0] = 2;
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(f->c)).data;
    xcb_send_event(f->c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   (const char *)&e);
    xcb_flush(f->c);
}

/* Draws at each exposure until Esc; 0 when the connection ended. */
static int floor_window_run(struct floor_window *f)
{
    xcb_generic_event_t *e;
    while ((e = xcb_wait_for_event(f->c))) {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_EXPOSE) {
            xcb_image_text_8(f->c, (uint8_t)strlen(FLOOR_TEXT), f->window, f->gc, 20, 30, FLOOR_TEXT);
            if (!f->managed)
                xcb_set_input_focus(f->c, XCB_INPUT_FOCUS_PARENT, f->window, XCB_CURRENT_TIME);
            xcb_flush(f->c);
        } else if (type == XCB_KEY_PRESS && ((xcb_key_press_event_t *)e)->detail == FLOOR_ESCAPE_KEYCODE) {
            free(e);
            return 1;
        }
        free(e);
    }
    return 0;
}

#endif
