/* zanfor-show: what the hotkey runs. It asks a resident Zanfor (zanfor --resident)
 * to show the launcher for this process, as its own child would be shown: its
 * environment, folder, file mask, nice value, resource limits and standard streams.
 * It waits until that launcher has ended and exits with its status. When no
 * resident has said within the budget that it will serve (or, started for this
 * press by a socket unit, that it is starting), or the resident goes away
 * before the end, it becomes zanfor itself, with the same environment and
 * arguments. Links nothing but the C library, so that it starts in a fraction of the
 * time the toolkit takes. */
#define _GNU_SOURCE
#include "platform/PrivateFolder.h"
#include "show/ShowProtocol.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

/* The resident's socket, found as the resident finds its folder. */
static int socket_path(char *path, size_t size)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && zanfor_is_private_folder(runtime))
        return snprintf(path, size, "%s/" ZANFOR_RESIDENT_SOCKET, runtime) < (int)size;
    const char *temp = getenv("TMPDIR");
    if (!temp || temp[0] != '/')
        temp = "/tmp";
    char folder[PATH_MAX];
    /* The toolkit's temporary folder drops a trailing slash; so do we. */
    size_t length = strlen(temp);
    while (length > 1 && temp[length - 1] == '/')
        --length;
    if (snprintf(folder, sizeof folder, "%.*s/" ZANFOR_PRIVATE_FALLBACK, (int)length, temp,
                 (unsigned)geteuid()) >= (int)sizeof folder)
        return 0;
    return zanfor_is_private_folder(folder) &&
           snprintf(path, size, "%s/" ZANFOR_RESIDENT_SOCKET, folder) < (int)size;
}

static long long now_ms(void)
{
    struct timespec t;
    (void)clock_gettime(CLOCK_MONOTONIC, &t); /* cannot fail for the monotonic clock */
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* What is left of the budget, in ms, for poll; 0 once it is spent. */
static int left_ms(long long deadline)
{
    const long long left = deadline - now_ms();
    return left > 0 ? (int)left : 0;
}

/* Waits for events on fd until deadline (-1: none); 0 when they did not come. */
static int wait_for(int fd, short events, long long deadline)
{
    for (;;) {
        struct pollfd p = {.fd = fd, .events = events};
        const int ready = poll(&p, 1, deadline < 0 ? -1 : left_ms(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

/* The resident, as this user's own process, or -1. The socket never blocks: a full
 * queue (a resident that has stopped taking connections) means no resident. */
static int connect_resident(void)
{
    char path[PATH_MAX];
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    if (!socket_path(path, sizeof path) || strlen(path) >= sizeof address.sun_path)
        return -1;
    strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    struct ucred peer;
    socklen_t length = sizeof peer;
    if (connect(fd, (struct sockaddr *)&address, sizeof address) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
        (void)close(fd); /* nothing was sent */
        return -1;
    }
    return fd;
}

/* A growing buffer for the request; on failure it stays failed. */
struct request {
    char *bytes;
    size_t size, capacity;
    int failed;
};

static void append(struct request *r, const char *bytes, size_t size)
{
    if (r->failed)
        return;
    if (r->size + size > r->capacity) {
        size_t capacity = r->capacity ? r->capacity : 4096;
        while (capacity < r->size + size)
            capacity *= 2;
        char *grown = capacity <= ZANFOR_SHOW_MAX_REQUEST ? realloc(r->bytes, capacity) : NULL;
        if (!grown) {
            r->failed = 1;
            return;
        }
        r->bytes = grown;
        r->capacity = capacity;
    }
    memcpy(r->bytes + r->size, bytes, size);
    r->size += size;
}

static void append_text(struct request *r, const char *text) { append(r, text, strlen(text)); }

static void append_field(struct request *r, const char *text) { append(r, text, strlen(text) + 1); }

static void append_limit(struct request *r, rlim_t value)
{
    char text[32];
    if (value == RLIM_INFINITY)
        strcpy(text, "-");
    else
        snprintf(text, sizeof text, "%llu", (unsigned long long)value);
    append_text(r, text);
}

/* The header, then the fields of ShowProtocol.h. streams gets the open standard
 * descriptors, *count their number. */
static void build_request(struct request *r, int *streams, int *count)
{
    char text[PATH_MAX + 32];
    append_text(r, ZANFOR_SHOW_HEADER);
    append_field(r, getcwd(text, sizeof text) ? text : "");

    const mode_t mask = umask(0);
    (void)umask(mask); /* gives the mask just set; cannot fail */
    snprintf(text, sizeof text, ZANFOR_SHOW_UMASK "%o", (unsigned)mask);
    append_field(r, text);

    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    snprintf(text, sizeof text, ZANFOR_SHOW_NICE "%d", errno ? 0 : nice);
    append_field(r, text);

    append_text(r, ZANFOR_SHOW_LIMITS);
    int first = 1;
    for (int resource = 0; resource < RLIM_NLIMITS; ++resource) {
        struct rlimit limit;
        if (getrlimit((__rlimit_resource_t)resource, &limit) != 0)
            continue;
        snprintf(text, sizeof text, "%s%d:", first ? "" : ";", resource);
        append_text(r, text);
        append_limit(r, limit.rlim_cur);
        append_text(r, ":");
        append_limit(r, limit.rlim_max);
        first = 0;
    }
    append(r, "", 1);

    append_text(r, ZANFOR_SHOW_STREAMS);
    *count = 0;
    for (int stream = 0; stream < 3; ++stream) {
        if (fcntl(stream, F_GETFD) < 0)
            continue;
        snprintf(text, sizeof text, "%s%d", *count ? "," : "", stream);
        append_text(r, text);
        streams[(*count)++] = stream;
    }
    append(r, "", 1);

    for (char **entry = environ; *entry; ++entry)
        if (strchr(*entry, '=') && **entry != '=')
            append_field(r, *entry);
    append(r, "", 1);
}

/* Sends all of bytes by deadline; the descriptors go with the first piece. */
static int send_all(int fd, const char *bytes, size_t size, const int *descriptors, int count,
                    long long deadline)
{
    union {
        char space[CMSG_SPACE(3 * sizeof(int))];
        struct cmsghdr align;
    } control;
    while (size > 0) {
        struct iovec piece = {.iov_base = (void *)bytes, .iov_len = size};
        struct msghdr message = {.msg_iov = &piece, .msg_iovlen = 1};
        if (count > 0) {
            message.msg_control = control.space;
            message.msg_controllen = CMSG_SPACE(count * sizeof(int));
            struct cmsghdr *header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(count * sizeof(int));
            memcpy(CMSG_DATA(header), descriptors, count * sizeof(int));
        }
        const ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            size -= (size_t)n;
            count = 0;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN || !wait_for(fd, POLLOUT, deadline))
            return 0;
    }
    return 1;
}

/* Reads one line into line (NUL-ended) by deadline (-1: none); 0 when it did not
 * come. */
static int read_line(int fd, char *line, size_t size, long long deadline)
{
    size_t used = 0;
    while (used + 1 < size) {
        if (!wait_for(fd, POLLIN, deadline))
            return 0;
        const ssize_t n = recv(fd, line + used, 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return 0;
        if (line[used] == '\n') {
            line[used + 1] = '\0';
            return 1;
        }
        ++used;
    }
    return 0;
}

/* zanfor next to this program, else on PATH. */
static void become_zanfor(char **argv)
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        char *slash = strrchr(self, '/');
        if (slash && (size_t)(slash - self) + sizeof "/zanfor" <= sizeof self) {
            strcpy(slash, "/zanfor");
            argv[0] = self;
            execv(self, argv);
        }
    }
    argv[0] = (char *)"zanfor";
    execvp("zanfor", argv);
    fprintf(stderr, "zanfor-show: cannot start zanfor: %s\n", strerror(errno));
    exit(127);
}

/* The resident's launcher's exit status, or -1 when this process is to show one. */
static int ask_resident(void)
{
    const long long deadline = now_ms() + ZANFOR_SHOW_BUDGET_MS;
    const int fd = connect_resident();
    if (fd < 0)
        return -1;
    struct request r = {0};
    int streams[3], count = 0;
    build_request(&r, streams, &count);
    char line[64];
    int ready = !r.failed && send_all(fd, r.bytes, r.size, streams, count, deadline) &&
                read_line(fd, line, sizeof line, deadline);
    free(r.bytes);
    /* Started by this very press: its answer comes once its toolkit is up. */
    if (ready && strcmp(line, ZANFOR_SHOW_STARTING) == 0)
        ready = read_line(fd, line, sizeof line, now_ms() + ZANFOR_SHOW_START_BUDGET_MS);
    ready = ready && strcmp(line, ZANFOR_SHOW_READY) == 0;
    /* Past this point the resident shows the launcher, and only then: a resident that
     * answers late finds this end closed and shows nothing. */
    if (!ready || !send_all(fd, ZANFOR_SHOW_GO, strlen(ZANFOR_SHOW_GO), NULL, 0, deadline + 1000) ||
        !read_line(fd, line, sizeof line, -1) ||
        strncmp(line, ZANFOR_SHOW_STATUS, strlen(ZANFOR_SHOW_STATUS)) != 0) {
        (void)close(fd); /* the resident sees the end either way */
        return -1;
    }
    (void)close(fd); /* the status is read */
    return atoi(line + strlen(ZANFOR_SHOW_STATUS));
}

int main(int argc, char **argv)
{
    /* Options are zanfor's own business (--help, --version ...). */
    if (argc > 1)
        become_zanfor(argv);
    const int status = ask_resident();
    if (status < 0)
        become_zanfor(argv);
    return status;
}
