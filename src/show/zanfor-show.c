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
#include "show/PlainText.h"
#include "show/ShowProtocol.h"
#include "show/ShowReply.h"
#include "show/ShowRequestWriter.h"
#include "show/SocketFolder.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

/* The resident's socket, in the folder where the resident listens. Nothing is made
 * here: without that folder there is no resident. */
static int socket_path(char *path, size_t size)
{
    char folder[PATH_MAX];
    return zanfor_socket_folder(folder, sizeof folder, 0) &&
           zanfor_join(path, size, folder, "/" ZANFOR_RESIDENT_SOCKET);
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

/* Reads one line into line (NUL-ended) by deadline (-1: none), from what has come
 * into reply; 0 when it did not come. */
static int read_line(int fd, struct zanfor_show_reply *reply, char *line, size_t size, long long deadline)
{
    while (!zanfor_show_take_line(reply, line, size)) {
        if (!wait_for(fd, POLLIN, deadline))
            return 0;
        const ssize_t n = zanfor_show_receive(reply, fd);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return 0;
    }
    return 1;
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

/* Past the budget: says so, and gives 1 when the answer (ZANFOR_SHOW_READY) has come
 * all the same before the resident could have seen that (see ShowProtocol.h). */
static int give_up(int fd, struct zanfor_show_reply *reply, char *line, size_t size)
{
    const char giving_up[] = ZANFOR_SHOW_GIVING_UP;
    if (!send_all(fd, giving_up, sizeof giving_up - 1, NULL, 0, now_ms()))
        return 0; /* the resident has gone: nothing of it comes */
    while (!zanfor_show_take_line(reply, line, size)) {
        const ssize_t n = zanfor_show_receive(reply, fd);
        if (n <= 0 && !(n < 0 && errno == EINTR))
            return 0;
    }
    return strcmp(line, ZANFOR_SHOW_READY) == 0;
}

/* The resident's launcher's exit status, or -1 when this process is to show one. */
static int ask_resident(void)
{
    const long long deadline = now_ms() + ZANFOR_SHOW_BUDGET_MS;
    const int fd = connect_resident();
    if (fd < 0)
        return -1;
    char folder[PATH_MAX];
    struct zanfor_show_asker asker;
    zanfor_show_this_process(&asker, folder, sizeof folder);
    /* Room for the request as most environments make it, so that nothing is allocated. */
    static char room[16384];
    struct zanfor_show_request r = {.room = room, .room_size = sizeof room};
    zanfor_show_write_request(&r, &asker);
    struct zanfor_show_reply reply = {0};
    char line[sizeof reply.bytes + 1];
    const int sent = !r.failed && send_all(fd, r.bytes, r.size, asker.streams, asker.stream_count, deadline);
    zanfor_show_free_request(&r);
    int ready = sent && read_line(fd, &reply, line, sizeof line, deadline);
    /* Started by this very press: its answer comes once its toolkit is up. */
    if (ready && strcmp(line, ZANFOR_SHOW_STARTING) == 0)
        ready = read_line(fd, &reply, line, sizeof line, now_ms() + ZANFOR_SHOW_START_BUDGET_MS);
    if (ready)
        ready = strcmp(line, ZANFOR_SHOW_READY) == 0;
    else if (sent)
        ready = give_up(fd, &reply, line, sizeof line);
    /* Past this point the launcher is the resident's, unless it closes without a
     * status: a resident that answers late finds that this end has given up. */
    if (!ready || !read_line(fd, &reply, line, sizeof line, -1) ||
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
