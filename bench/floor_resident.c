/* The resident floor: keeps the floor window made ahead and, for each connection at
 * the socket path it is given, maps it, draws it, and at Esc unmaps it and answers,
 * which ends the client (floor_show).
 * usage: floor_resident SOCKET_PATH */
#include "floor_window.h"

#include <stdio.h>
#include <sys/socket.h>
#include <sys/un.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    struct floor_window f;
    if (!floor_window_make(&f))
        return 1;
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (strlen(argv[1]) >= sizeof address.sun_path)
        return 2;
    strcpy(address.sun_path, argv[1]);
    (void)unlink(argv[1]); /* a socket file left by an earlier run */
    if (listening < 0 || bind(listening, (struct sockaddr *)&address, sizeof address) != 0 ||
        listen(listening, 8) != 0) {
        perror("floor_resident");
        return 1;
    }
    for (;;) {
        const int client = accept(listening, NULL, NULL);
        if (client < 0)
            continue;
        char byte;
        if (read(client, &byte, 1) == 1) {
            floor_window_show(&f);
            if (!floor_window_run(&f))
                return 1;
            xcb_unmap_window(f.c, f.window);
            xcb_flush(f.c);
            (void)!write(client, "0", 1);
        }
        (void)close(client);
    }
}
