/* Where a window is, as its user sees it: the centre of its frame (the client's place
 * on the root by XTranslateCoordinates, grown by _NET_FRAME_EXTENTS), sampled every
 * 2 ms from the moment a window of the given title is viewable (more than a pixel of it
 * shows through its frame), for a while.
 * Every position that stands for STAND ms or more is printed with its offset from the
 * screen's centre; the exit status is 0 when each is within TOLERANCE px of it, 1 when
 * one is not, 2 when no such window became viewable within 10 s.
 * usage: frame-sampler TITLE [WATCH_MS [TOLERANCE [STAND_MS]]] */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int ignoreErrors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0; /* a window gone between two requests */
}

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int titled(Display *display, Window window, const char *title)
{
    static Atom netName, utf8;
    if (!netName) {
        netName = XInternAtom(display, "_NET_WM_NAME", False);
        utf8 = XInternAtom(display, "UTF8_STRING", False);
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *value = NULL;
    int same = 0;
    if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count, &after,
                           &value) == Success &&
        value) {
        same = strcmp((const char *)value, title) == 0;
        XFree(value);
        if (count)
            return same;
    }
    char *name = NULL;
    if (XFetchName(display, window, &name) && name) {
        same = strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

/* A client window of that title, below frames and wrappers of any depth up to 4. */
static Window find(Display *display, Window parent, const char *title, int depth)
{
    Window root, up, *children = NULL, found = None;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        if (titled(display, children[i], title))
            found = children[i];
        else if (depth < 4)
            found = find(display, children[i], title, depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

/* How much of the client its ancestors let be seen, in pixels: a window manager may map
 * its frame while the frame is still 1x1 px (kwin_x11 does, for a few ms, at the
 * root's corner), which shows a pixel, not the window. */
static long seenArea(Display *display, Window window, int width, int height)
{
    long left = 0, top = 0, right = width, bottom = height; /* in the client's coordinates */
    int offsetX = 0, offsetY = 0;                           /* the client's place in the current ancestor */
    Window current = window;
    for (int depth = 0; depth < 8; ++depth) {
        Window root, parent, *children = NULL;
        unsigned int count = 0;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, current, &attributes))
            return 0;
        if (current != window) {
            /* The ancestor's own area, in the client's coordinates. */
            const long aLeft = -offsetX, aTop = -offsetY;
            const long aRight = aLeft + attributes.width, aBottom = aTop + attributes.height;
            left = left > aLeft ? left : aLeft;
            top = top > aTop ? top : aTop;
            right = right < aRight ? right : aRight;
            bottom = bottom < aBottom ? bottom : aBottom;
        }
        offsetX += attributes.x + attributes.border_width;
        offsetY += attributes.y + attributes.border_width;
        if (!XQueryTree(display, current, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            break;
        current = parent;
    }
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

/* The frame's centre, doubled to stay in whole numbers; 0 when not to be seen. */
static int frameCentre(Display *display, Window window, long *x2, long *y2)
{
    static Atom extentsAtom;
    if (!extentsAtom)
        extentsAtom = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        seenArea(display, window, attributes.width, attributes.height) <= 1)
        return 0;
    int x, y;
    Window child;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return 0;
    long left = 0, right = 0, top = 0, bottom = 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *value = NULL;
    if (XGetWindowProperty(display, window, extentsAtom, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &value) == Success &&
        value) {
        if (count == 4 && format == 32) {
            const long *e = (const long *)value;
            left = e[0], right = e[1], top = e[2], bottom = e[3];
        }
        XFree(value);
    }
    *x2 = 2 * (x - left) + attributes.width + left + right;
    *y2 = 2 * (y - top) + attributes.height + top + bottom;
    return 1;
}

struct Position {
    long x2, y2;
    double from, to;
};

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: frame-sampler TITLE [WATCH_MS [TOLERANCE [STAND_MS]]]\n");
        return 64;
    }
    const char *title = argv[1];
    const double watch = argc > 2 ? atof(argv[2]) : 1500;
    const long tolerance = argc > 3 ? atol(argv[3]) : 3;
    const double stand = argc > 4 ? atof(argv[4]) : 8;
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 64;
    XSetErrorHandler(ignoreErrors);
    const long centreX2 = DisplayWidth(display, DefaultScreen(display));
    const long centreY2 = DisplayHeight(display, DefaultScreen(display));

    enum { kMax = 4096 };
    static struct Position positions[kMax];
    int used = 0;
    Window window = None;
    const double start = nowMs();
    double firstViewable = -1;
    const struct timespec tick = {0, 2000000};
    for (;;) {
        const double now = nowMs();
        if (firstViewable < 0 && now - start > 10000)
            break;
        if (firstViewable >= 0 && now - firstViewable > watch)
            break;
        if (window == None)
            window = find(display, DefaultRootWindow(display), title, 0);
        long x2, y2;
        if (window != None && frameCentre(display, window, &x2, &y2)) {
            if (firstViewable < 0)
                firstViewable = now;
            if (used == 0 || positions[used - 1].x2 != x2 || positions[used - 1].y2 != y2) {
                if (used > 0)
                    positions[used - 1].to = now;
                if (used < kMax)
                    positions[used++] = (struct Position){x2, y2, now, now};
            }
        } else if (firstViewable >= 0 && used > 0) {
            break; /* closed again: what it showed is all there is */
        } else {
            XWindowAttributes attributes;
            if (window != None && !XGetWindowAttributes(display, window, &attributes))
                window = None; /* destroyed: one of the same title may come */
        }
        nanosleep(&tick, NULL);
    }
    if (used == 0) {
        printf("%s: never viewable\n", title);
        return 2;
    }
    positions[used - 1].to = nowMs();
    int status = 0;
    for (int i = 0; i < used; ++i) {
        const double lasted = positions[i].to - positions[i].from;
        const long dx = (positions[i].x2 - centreX2) / 2, dy = (positions[i].y2 - centreY2) / 2;
        const int standing = lasted >= stand;
        const int off = standing && (labs(dx) > tolerance || labs(dy) > tolerance);
        if (off)
            status = 1;
        printf("%s: %+ld,%+ld px from the centre at %.0f ms for %.0f ms%s\n", title, dx, dy,
               positions[i].from - firstViewable, lasted, off ? "  <- OFF CENTRE" : "");
    }
    XCloseDisplay(display);
    return status;
}
