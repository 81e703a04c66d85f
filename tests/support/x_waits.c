/* What a program's main thread does with the X server, as a line each into the file
 * ZANFOR_X_WAITS names: "M window" for a window it maps, "P drawable" for an image it
 * puts (MIT-SHM or plain), and "W what" each time it waits for the server inside libxcb
 * (a reply asked for and not there yet: libxcb waits in poll when it reads the socket
 * itself, or on a condition while the toolkit's reader thread reads). "what" is the
 * reply waited for: "GetProperty ATOM", the request's name, or "other". A reply that
 * has come already when it is read is no wait.
 * With ZANFOR_X_WAITS_STACKS set, each wait is followed by the stack that waits.
 * usage: LD_PRELOAD=libzanfor-x-waits.so ZANFOR_X_WAITS=FILE PROGRAM */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>

static int logFile = -1;
static void *xcbBase;

__attribute__((constructor)) static void openLog(void)
{
    const char *path = getenv("ZANFOR_X_WAITS");
    if (path)
        logFile = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    Dl_info info;
    if (dladdr((void *)xcb_flush, &info))
        xcbBase = info.dli_fbase;
}

static int onMainThread(void) { return logFile >= 0 && syscall(SYS_gettid) == getpid(); }

static void note(const char *line)
{
    if (write(logFile, line, strlen(line)) < 0)
        return;
}

static void noteId(char what, unsigned long id)
{
    char line[32];
    snprintf(line, sizeof line, "%c %lu\n", what, id);
    note(line);
}

/* The reply the main thread is reading, while it reads it. */
static char waitingFor[48];

static void noteWait(const void *caller)
{
    Dl_info info;
    if (!onMainThread() || !xcbBase || !dladdr(caller, &info) || info.dli_fbase != xcbBase)
        return;
    char line[64];
    snprintf(line, sizeof line, "W %s\n", waitingFor[0] ? waitingFor : "other");
    note(line);
    if (getenv("ZANFOR_X_WAITS_STACKS")) { /* who waits, to find out */
        void *frames[24];
        backtrace_symbols_fd(frames, backtrace(frames, 24), logFile);
    }
}

/* The function this one stands in front of; in a library of the toolkit's, loaded by it
 * into a scope of its own, when it is not in the program's. */
static void *nextOf(const char *name, const char *library)
{
    void *function = dlsym(RTLD_NEXT, name);
    if (!function && library) {
        void *loaded = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        function = loaded ? dlsym(loaded, name) : NULL;
    }
    return function;
}
#define NEXT_IN(name, library)                                                                               \
    static __typeof__(&name) next;                                                                           \
    if (!next)                                                                                               \
    next = (__typeof__(&name))nextOf(#name, library)
#define NEXT(name) NEXT_IN(name, NULL)

/* The extensions' requests, declared here as their libraries have them: only the
 * core's headers are at hand. */
typedef uint32_t xcb_shm_seg_t;
xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t *connection, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t totalWidth, uint16_t totalHeight, uint16_t x, uint16_t y,
                                    uint16_t width, uint16_t height, int16_t toX, int16_t toY, uint8_t depth,
                                    uint8_t format, uint8_t sendEvent, xcb_shm_seg_t segment,
                                    uint32_t offset);
typedef struct {
    unsigned int sequence;
} xcb_input_xi_query_device_cookie_t;
typedef struct xcb_input_xi_query_device_reply_t xcb_input_xi_query_device_reply_t;
xcb_input_xi_query_device_reply_t *xcb_input_xi_query_device_reply(xcb_connection_t *c,
                                                                   xcb_input_xi_query_device_cookie_t cookie,
                                                                   xcb_generic_error_t **e);

int pthread_cond_wait(pthread_cond_t *cond, pthread_mutex_t *mutex)
{
    NEXT(pthread_cond_wait);
    noteWait(__builtin_return_address(0));
    return next(cond, mutex);
}

int poll(struct pollfd *fds, nfds_t count, int timeout)
{
    NEXT(poll);
    /* libxcb polls for writing too (POLLOUT), as it sends: that is no wait for a reply. */
    if (timeout != 0 && count > 0 && !(fds[0].events & POLLOUT))
        noteWait(__builtin_return_address(0));
    return next(fds, count, timeout);
}

xcb_void_cookie_t xcb_map_window(xcb_connection_t *connection, xcb_window_t window)
{
    NEXT(xcb_map_window);
    if (onMainThread())
        noteId('M', window);
    return next(connection, window);
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t *connection, uint8_t format, xcb_drawable_t drawable,
                                xcb_gcontext_t gc, uint16_t width, uint16_t height, int16_t x, int16_t y,
                                uint8_t leftPad, uint8_t depth, uint32_t length, const uint8_t *data)
{
    NEXT(xcb_put_image);
    if (onMainThread())
        noteId('P', drawable);
    return next(connection, format, drawable, gc, width, height, x, y, leftPad, depth, length, data);
}

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t *connection, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t totalWidth, uint16_t totalHeight, uint16_t x, uint16_t y,
                                    uint16_t width, uint16_t height, int16_t toX, int16_t toY, uint8_t depth,
                                    uint8_t format, uint8_t sendEvent, xcb_shm_seg_t segment, uint32_t offset)
{
    NEXT_IN(xcb_shm_put_image, "libxcb-shm.so.0");
    if (onMainThread())
        noteId('P', drawable);
    return next(connection, drawable, gc, totalWidth, totalHeight, x, y, width, height, toX, toY, depth,
                format, sendEvent, segment, offset);
}

/* Which property a GetProperty asked for, by its sequence number. */
static struct {
    unsigned int sequence;
    xcb_atom_t property;
} asked[64];

static xcb_get_property_cookie_t rememberProperty(xcb_get_property_cookie_t cookie, xcb_atom_t property)
{
    asked[cookie.sequence % 64].sequence = cookie.sequence;
    asked[cookie.sequence % 64].property = property;
    return cookie;
}

xcb_get_property_cookie_t xcb_get_property(xcb_connection_t *c, uint8_t del, xcb_window_t window,
                                           xcb_atom_t property, xcb_atom_t type, uint32_t offset,
                                           uint32_t length)
{
    NEXT(xcb_get_property);
    return rememberProperty(next(c, del, window, property, type, offset, length), property);
}

xcb_get_property_cookie_t xcb_get_property_unchecked(xcb_connection_t *c, uint8_t del, xcb_window_t window,
                                                     xcb_atom_t property, xcb_atom_t type, uint32_t offset,
                                                     uint32_t length)
{
    NEXT(xcb_get_property_unchecked);
    return rememberProperty(next(c, del, window, property, type, offset, length), property);
}

xcb_get_property_reply_t *xcb_get_property_reply(xcb_connection_t *c, xcb_get_property_cookie_t cookie,
                                                 xcb_generic_error_t **e)
{
    NEXT(xcb_get_property_reply);
    const unsigned int slot = cookie.sequence % 64;
    snprintf(waitingFor, sizeof waitingFor, "GetProperty %u",
             asked[slot].sequence == cookie.sequence ? asked[slot].property : 0u);
    xcb_get_property_reply_t *reply = next(c, cookie, e);
    waitingFor[0] = 0;
    return reply;
}

/* Every other reply read on the path, by the request's name. */
#define TAGGED_REPLY_IN(reply_t, function, cookie_t, name, library)                                          \
    reply_t *function(xcb_connection_t *c, cookie_t cookie, xcb_generic_error_t **e)                         \
    {                                                                                                        \
        NEXT_IN(function, library);                                                                          \
        snprintf(waitingFor, sizeof waitingFor, "%s", name);                                                 \
        reply_t *reply = next(c, cookie, e);                                                                 \
        waitingFor[0] = 0;                                                                                   \
        return reply;                                                                                        \
    }
#define TAGGED_REPLY(reply_t, function, cookie_t, name)                                                      \
    TAGGED_REPLY_IN(reply_t, function, cookie_t, name, NULL)
TAGGED_REPLY(xcb_get_input_focus_reply_t, xcb_get_input_focus_reply, xcb_get_input_focus_cookie_t,
             "GetInputFocus")
TAGGED_REPLY(xcb_intern_atom_reply_t, xcb_intern_atom_reply, xcb_intern_atom_cookie_t, "InternAtom")
TAGGED_REPLY(xcb_get_window_attributes_reply_t, xcb_get_window_attributes_reply,
             xcb_get_window_attributes_cookie_t, "GetWindowAttributes")
TAGGED_REPLY(xcb_query_tree_reply_t, xcb_query_tree_reply, xcb_query_tree_cookie_t, "QueryTree")
TAGGED_REPLY(xcb_translate_coordinates_reply_t, xcb_translate_coordinates_reply,
             xcb_translate_coordinates_cookie_t, "TranslateCoordinates")
TAGGED_REPLY(xcb_get_geometry_reply_t, xcb_get_geometry_reply, xcb_get_geometry_cookie_t, "GetGeometry")
TAGGED_REPLY(xcb_query_pointer_reply_t, xcb_query_pointer_reply, xcb_query_pointer_cookie_t, "QueryPointer")
TAGGED_REPLY_IN(xcb_input_xi_query_device_reply_t, xcb_input_xi_query_device_reply,
                xcb_input_xi_query_device_cookie_t, "XIQueryDevice", "libxcb-xinput.so.0")
