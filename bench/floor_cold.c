/* The cold floor: a process that makes, maps and draws the floor window, and ends
 * at Esc. */
#include "floor_window.h"

int main(void)
{
    struct floor_window f;
    if (!floor_window_make(&f))
        return 1;
    floor_window_show(&f);
    floor_window_run(&f);
    xcb_disconnect(f.c);
    return 0;
}
