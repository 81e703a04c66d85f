/* What the resident says to zanfor-show, taken as it comes: whole pieces at a time,
 * split into lines, so that a line costs one receive, not one per byte. */
#ifndef ZANFOR_SHOW_REPLY_H
#define ZANFOR_SHOW_REPLY_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Zero-initialised it is empty. Longer than any line of the protocol. */
struct zanfor_show_reply {
    char bytes[256];
    size_t used;
};

/* Receives what has come on fd, as much as there is room for: > 0 the bytes
 * received, 0 the other end closed (or a line outgrew the room), -1 failed (errno;
 * EAGAIN when nothing has come). */
ssize_t zanfor_show_receive(struct zanfor_show_reply *reply, int fd);

/* Takes the first whole line out of reply into line, with its newline, NUL-ended;
 * 1 when there was one that fits in size bytes, else 0. */
int zanfor_show_take_line(struct zanfor_show_reply *reply, char *line, size_t size);

#ifdef __cplusplus
}
#endif

#endif
