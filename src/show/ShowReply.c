/*
 * Collects received bytes in a fixed buffer and hands out whole lines from its front; a part line
 * waits for more.
 */
#include "show/ShowReply.h"

#include <string.h>
#include <sys/socket.h>

ssize_t zanfor_show_receive(struct zanfor_show_reply *reply, int fd)
{
    const size_t room = sizeof reply->bytes - reply->used;
    if (room == 0)
        return 0;
    const ssize_t n = recv(fd, reply->bytes + reply->used, room, 0);
    if (n > 0)
        reply->used += (size_t)n;
    return n;
}

int zanfor_show_take_line(struct zanfor_show_reply *reply, char *line, size_t size)
{
    const char *end = memchr(reply->bytes, '\n', reply->used);
    if (!end)
        return 0;
    const size_t length = (size_t)(end - reply->bytes) + 1;
    /* The line stays in reply, so the same size fails again. */
    if (length + 1 > size)
        return 0;
    memcpy(line, reply->bytes, length);
    line[length] = '\0';
    reply->used -= length;
    /* Of "ready\nst", the last 2 bytes move to the front. */
    memmove(reply->bytes, reply->bytes + length, reply->used);
    return 1;
}
