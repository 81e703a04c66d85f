/* The resident floor's client, the C library only: asks floor_resident to show its
 * window and waits until it is closed.
 * usage: floor_show SOCKET_PATH */
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (fd < 0 || strlen(argv[1]) >= sizeof address.sun_path)
        return 1;
    strcpy(address.sun_path, argv[1]);
    char answer;
    if (connect(fd, (struct sockaddr *)&address, sizeof address) != 0 || write(fd, "s", 1) != 1 ||
        read(fd, &answer, 1) != 1)
        return 1;
    return 0;
}
