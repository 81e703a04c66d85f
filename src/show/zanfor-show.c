/* zanfor-show: what the hotkey runs. It asks a resident Zanfor (zanfor --resident)
 * to show the launcher in this program's environment and folder, waits until that
 * launcher has ended and exits with its status. When no resident answers within
 * 100 ms, or the resident goes away before the end, it becomes zanfor itself, with
 * the same environment and arguments. Links nothing but the C library, so that it
 * starts in a fraction of the time the toolkit takes. */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static const char kHeader[] = "zanfor-show 1\n";
enum { kAnswerMs = 100 };

/* A folder fit for the user's sockets: a directory, no link, ours, closed to others. */
static int is_private_folder(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

/* The resident's socket, found as the resident finds its folder. */
static int socket_path(char *path, size_t size)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && is_private_folder(runtime))
        return snprintf(path, size, "%s/zanfor-resident.socket", runtime) < (int)size;
    const char *temp = getenv("TMPDIR");
    if (!temp || temp[0] != '/')
        temp = "/tmp";
    char folder[PATH_MAX];
    /* The toolkit's temporary folder drops a trailing slash; so do we. */
    size_t length = strlen(temp);
    while (length > 1 && temp[length - 1] == '/')
        --length;
    if (snprintf(folder, sizeof folder, "%.*s/zanfor-%u", (int)length, temp, (unsigned)geteuid()) >=
        (int)sizeof folder)
        return 0;
    return is_private_folder(folder) && snprintf(path, size, "%s/zanfor-resident.socket", folder) < (int)size;
}

static long long now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* The resident, as this user's own process, or -1. */
static int connect_resident(void)
{
    char path[PATH_MAX];
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    if (!socket_path(path, sizeof path) || strlen(path) >= sizeof address.sun_path)
        return -1;
    strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct ucred peer;
    socklen_t length = sizeof peer;
    if (connect(fd, (struct sockaddr *)&address, sizeof address) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

static int send_all(int fd, const char *bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        bytes += n;
        size -= (size_t)n;
    }
    return 1;
}

/* The header, the working directory and every environment entry, each ended by a
 * NUL, then one more NUL. */
static int send_request(int fd)
{
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    if (!send_all(fd, kHeader, sizeof kHeader - 1) || !send_all(fd, cwd, strlen(cwd) + 1))
        return 0;
    for (char **entry = environ; *entry; ++entry)
        if (**entry && !send_all(fd, *entry, strlen(*entry) + 1))
            return 0;
    return send_all(fd, "", 1);
}

/* Reads one line into line (NUL-ended) within deadline (ms since the epoch of
 * now_ms, or -1 for none); 0 when it did not come. */
static int read_line(int fd, char *line, size_t size, long long deadline)
{
    size_t used = 0;
    while (used + 1 < size) {
        int wait = -1;
        if (deadline >= 0) {
            const long long left = deadline - now_ms();
            if (left <= 0)
                return 0;
            wait = (int)left;
        }
        struct pollfd p = {.fd = fd, .events = POLLIN};
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return 0;
        const ssize_t n = recv(fd, line + used, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        if (line[used] == '\n') {
            line[used] = '\0';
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

int main(int argc, char **argv)
{
    /* Options are zanfor's own business (--help, --version ...). */
    if (argc > 1)
        become_zanfor(argv);
    const int fd = connect_resident();
    char line[64];
    if (fd < 0 || !send_request(fd) || !read_line(fd, line, sizeof line, now_ms() + kAnswerMs) ||
        strcmp(line, "shown") != 0 || !read_line(fd, line, sizeof line, -1) ||
        strncmp(line, "status ", 7) != 0) {
        if (fd >= 0)
            close(fd);
        become_zanfor(argv);
    }
    close(fd);
    return atoi(line + 7);
}
