/* Times a GUI program's start from outside: from exec until its window is mapped
 * (its MapNotify, which under a window manager comes once the manager has taken it
 * on), until it is first drawn (the first damage to a window of the process after
 * exec), and until it is the active window (the one an EWMH window manager names
 * active, or without a window manager the one with the keyboard focus); then presses
 * Esc until the program has exited. Needs the DAMAGE extension.
 * With -p PID the window is one of process PID (a resident that the program asks to
 * show it) rather than the program's own; such a window may exist, hidden, before
 * the program starts, so what counts is its mapping and first drawing, not its
 * creation. Without a window manager a window that never takes the focus itself
 * (a plain toolkit dialog) is given up on as active after a while: -1.
 * usage: startup_timer [-p PID] PROGRAM [ARGS...]
 * prints: <ms to drawn> <ms to exit> <ms to active> <ms to mapped> */
#define _GNU_SOURCE /* ppoll */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* A property of window w holding up to max items of type; NULL when it has none.
 * The caller frees the result with XFree. */
static unsigned char *property(Display *d, Window w, Atom name, Atom type, long max, unsigned long *items)
{
    Atom actual;
    int format;
    unsigned long after;
    unsigned char *data = NULL;
    *items = 0;
    if (XGetWindowProperty(d, w, name, 0, max, False, type, &actual, &format, items, &after, &data) !=
        Success)
        return NULL;
    return data;
}

/* The last window of a root window property holding a list of windows. */
static Window last_window(Display *d, Atom name)
{
    unsigned long items;
    Window *windows = (Window *)property(d, DefaultRootWindow(d), name, XA_WINDOW, 4096, &items);
    const Window w = windows && items > 0 ? windows[items - 1] : None;
    if (windows)
        XFree(windows);
    return w;
}

/* The process that owns window w (_NET_WM_PID), or 0. */
static pid_t pid_of(Display *d, Window w, Atom wm_pid)
{
    unsigned long n;
    unsigned long *owner = (unsigned long *)property(d, w, wm_pid, XA_CARDINAL, 1, &n);
    const pid_t pid = owner && n == 1 ? (pid_t)*owner : 0;
    if (owner)
        XFree(owner);
    return pid;
}

/* Asks the window manager to activate w, as a pager would: a window manager may keep
 * the focus from a new window when keys were pressed since it started. */
static void request_activation(Display *d, Window w, Atom active)
{
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = active;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
}

/* Whether an EWMH window manager runs: it names its check window on the root. */
static int manager_runs(Display *d)
{
    unsigned long n;
    Window *check = (Window *)property(d, DefaultRootWindow(d),
                                       XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1, &n);
    const int runs = check && n == 1;
    if (check)
        XFree(check);
    return runs;
}

/* The window with the keyboard focus. */
static Window focus_window(Display *d)
{
    Window focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    return focus;
}

/* Watches a top-level window for its first drawing and its mapping. */
static void watch(Display *d, Window w)
{
    XDamageCreate(d, w, XDamageReportNonEmpty);
    XSelectInput(d, w, StructureNotifyMask);
}

/* Watches the windows of process owner among parent's children and, depth levels
 * down, theirs: a window manager gives a withdrawn window back to the root in its own
 * time, so a press right after the last one may find it still in its frame. */
static void watch_owned(Display *d, Window parent, Atom wm_pid, pid_t owner, int depth)
{
    Window root_unused, parent_unused, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root_unused, &parent_unused, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        if (pid_of(d, children[i], wm_pid) == owner)
            watch(d, children[i]);
        else if (depth > 1)
            watch_owned(d, children[i], wm_pid, owner, depth - 1);
    }
    if (children)
        XFree(children);
}

/* Windows that cannot be watched (input-only ones) or that went away meanwhile. */
static int ignore_error(Display *d, XErrorEvent *e)
{
    (void)d;
    (void)e;
    return 0;
}

/* Waits up to half a millisecond for the server to send something: woken at once by
 * an event, so that a window drawn just after its map is not timed a sleep later. */
static void wait_for_events(Display *d)
{
    if (XPending(d))
        return;
    struct pollfd server = {ConnectionNumber(d), POLLIN, 0};
    const struct timespec half_ms = {0, 500000};
    (void)ppoll(&server, 1, &half_ms, NULL);
}

static volatile int phase = 0; /* 0: waiting for the window, 1: for the exit */

/* How long without a window manager a mapped and drawn window may take to take the
 * focus itself before it is given up on as active. */
#define FOCUS_WAIT_MS 300

static void give_up(int signal)
{
    (void)signal;
    static const char *const what[] = {"no window drawn and active\n", "did not exit on Esc\n"};
    (void)!write(2, what[phase], phase ? 20 : 28);
    _exit(4);
}

int main(int argc, char **argv)
{
    signal(SIGALRM, give_up);
    alarm(30);
    pid_t owner = 0;
    if (argc > 3 && argv[1][0] == '-' && argv[1][1] == 'p' && argv[1][2] == '\0') {
        owner = (pid_t)atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2)
        return 2;
    Display *d = XOpenDisplay(NULL);
    int damage_event, damage_error;
    if (!d || !XDamageQueryExtension(d, &damage_event, &damage_error))
        return 3;
    XSetErrorHandler(ignore_error);
    const Window root = DefaultRootWindow(d);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", False);
    const int managed = manager_runs(d);
    /* New top-level windows are watched from their creation, before anything is
     * drawn in them; a resident's hidden ones from now. */
    XSelectInput(d, root, SubstructureNotifyMask);
    if (owner)
        watch_owned(d, root, wm_pid, owner, 2);
    Window target = None;
    XSync(d, False);

    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const pid_t drawer = owner ? owner : child;
    double drawn = -1, shown = -1, mapped = -1;
    double asked = 0;
    while (drawn < 0 || shown < 0) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root)
                watch(d, e.xcreatewindow.window);
            else if (e.type == damage_event + XDamageNotify) {
                const XDamageNotifyEvent *de = (const XDamageNotifyEvent *)&e;
                if (drawn < 0 && pid_of(d, de->drawable, wm_pid) == drawer)
                    drawn = now_ms() - start;
                XDamageSubtract(d, de->damage, None, None);
            } else if (e.type == MapNotify && target == None && pid_of(d, e.xmap.window, wm_pid) == drawer) {
                mapped = now_ms() - start;
                target = e.xmap.window;
            }
        }
        if (target != None && shown < 0) {
            if ((managed ? last_window(d, active) : focus_window(d)) == target) {
                shown = now_ms() - start;
                continue;
            }
            if (!managed) {
                if (drawn >= 0 && now_ms() - start > drawn + FOCUS_WAIT_MS)
                    break;
                wait_for_events(d);
                continue;
            }
            /* Asked again now and then: a request that comes while the window manager
             * is still taking the window on may go unanswered. */
            if (now_ms() - asked > 10) {
                request_activation(d, target, active);
                asked = now_ms();
            }
        }
        wait_for_events(d);
    }
    phase = 1;
    const KeyCode esc = XKeysymToKeycode(d, XK_Escape);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        XTestFakeKeyEvent(d, esc, True, 0);
        XTestFakeKeyEvent(d, esc, False, 0);
        XFlush(d);
        usleep(2000);
        if (now_ms() - start > 30000) {
            kill(child, SIGKILL);
            return 5;
        }
    }
    printf("%.2f %.2f %.2f %.2f\n", drawn, now_ms() - start, shown, mapped);
    XCloseDisplay(d);
    return 0;
}
