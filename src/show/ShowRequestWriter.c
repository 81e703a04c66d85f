/*
 * Gathers what a child of this process would inherit and writes it as one request of NUL-ended
 * fields. zanfor_show_this_process fills the asker, which borrows the folder buffer and environ,
 * so both must last until the request is written. zanfor_show_write_request passes each piece
 * through append, where alone the buffer grows. A failure there turns later appends into nothing,
 * so one look at failed after the writing is enough.
 */
#define _GNU_SOURCE
#include "show/ShowRequestWriter.h"

#include "show/PlainText.h"
#include "show/ShowProtocol.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

static void append(struct zanfor_show_request *r, const char *bytes, size_t size)
{
    if (r->failed)
        return;
    if (!r->bytes && r->room) {
        r->bytes = r->room;
        r->capacity = r->room_size;
    }
    if (r->size + size > r->capacity) {
        size_t capacity = r->capacity ? r->capacity : 4096;
        /* Doubling keeps the copying rare: from 4096, a need of 9000 bytes gives 16384. */
        while (capacity < r->size + size)
            capacity *= 2;
        const int in_room = r->bytes && r->bytes == r->room;
        /* The room is the caller's memory and must not reach realloc, so its bytes are copied
           below. When growing fails, r->bytes still holds the old buffer for
           zanfor_show_free_request. */
        char *grown = capacity > ZANFOR_SHOW_MAX_REQUEST ? NULL
                      : in_room                          ? malloc(capacity)
                                                         : realloc(r->bytes, capacity);
        if (!grown) {
            r->failed = 1;
            return;
        }
        if (in_room)
            memcpy(grown, r->bytes, r->size);
        r->bytes = grown;
        r->capacity = capacity;
    }
    memcpy(r->bytes + r->size, bytes, size);
    r->size += size;
}

static void append_text(struct zanfor_show_request *r, const char *text) { append(r, text, strlen(text)); }

/* The text and its ending NUL. */
static void append_field(struct zanfor_show_request *r, const char *text)
{
    append(r, text, strlen(text) + 1);
}

static void append_number(struct zanfor_show_request *r, unsigned long long value, unsigned base)
{
    char digits[ZANFOR_UNSIGNED_TEXT_SIZE];
    append(r, digits, zanfor_unsigned_text(digits, value, base));
}

static void append_limit(struct zanfor_show_request *r, rlim_t value)
{
    if (value == RLIM_INFINITY)
        append_text(r, "-");
    else
        append_number(r, (unsigned long long)value, 10);
}

void zanfor_show_this_process(struct zanfor_show_asker *asker, char *folder, size_t size)
{
    memset(asker, 0, sizeof *asker);
    if (!getcwd(folder, size))
        folder[0] = '\0';
    asker->folder = folder;

    /* The mask can be read only by setting another, so it is 0 until the next call puts it back. */
    asker->file_mask = umask(0);
    (void)umask(asker->file_mask); /* gives the mask just set; cannot fail */

    /* -1 is a valid nice value, so only errno tells a failure, and it must be cleared first. */
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    asker->nice = errno ? 0 : nice;

    for (int resource = 0; resource < RLIM_NLIMITS; ++resource) {
        struct rlimit limit;
        if (getrlimit((__rlimit_resource_t)resource, &limit) != 0)
            continue;
        /* The count moves only for a limit that was read, so the entries have no gaps and an index
           is not a resource number. */
        struct zanfor_show_limit *taken = &asker->limits[asker->limit_count++];
        taken->resource = resource;
        taken->soft = limit.rlim_cur;
        taken->hard = limit.rlim_max;
    }

    for (int stream = 0; stream < 3; ++stream)
        if (fcntl(stream, F_GETFD) >= 0)
            asker->streams[asker->stream_count++] = stream;

    asker->environment = environ;
}

void zanfor_show_write_request(struct zanfor_show_request *r, const struct zanfor_show_asker *asker)
{
    append_text(r, ZANFOR_SHOW_HEADER);
    append_field(r, asker->folder ? asker->folder : "");

    append_text(r, ZANFOR_SHOW_UMASK);
    append_number(r, (unsigned)asker->file_mask, 8);
    /* One byte of "" is its NUL, which ends the field: a mask of 022 is sent as "umask=22" and
       NUL. */
    append(r, "", 1);
    append_text(r, ZANFOR_SHOW_NICE);
    if (asker->nice < 0)
        append_text(r, "-");
    /* Negating after the cast is defined for every int: -5 wraps to 2^64 - 5, whose negation is 5,
       written after the "-". */
    append_number(r, asker->nice < 0 ? -(unsigned long long)asker->nice : (unsigned long long)asker->nice,
                  10);
    append(r, "", 1);

    append_text(r, ZANFOR_SHOW_LIMITS);
    for (int i = 0; i < asker->limit_count; ++i) {
        if (i)
            append_text(r, ";");
        append_number(r, (unsigned)asker->limits[i].resource, 10);
        append_text(r, ":");
        append_limit(r, asker->limits[i].soft);
        append_text(r, ":");
        append_limit(r, asker->limits[i].hard);
    }
    append(r, "", 1);

    append_text(r, ZANFOR_SHOW_STREAMS);
    for (int i = 0; i < asker->stream_count; ++i) {
        if (i)
            append_text(r, ",");
        append_number(r, (unsigned)asker->streams[i], 10);
    }
    append(r, "", 1);

    /* "A=1" is sent, "A" and "=x" are not. An empty entry is left out too, as its lone NUL would
       read as the end of the request. */
    for (char *const *entry = asker->environment; entry && *entry; ++entry)
        if (strchr(*entry, '=') && **entry != '=')
            append_field(r, *entry);
    append(r, "", 1);
}

void zanfor_show_free_request(struct zanfor_show_request *r)
{
    /* Where nothing was written, bytes is NULL and free does nothing. room and failed are kept, so
       a failed request stays failed. */
    if (r->bytes != r->room)
        free(r->bytes);
    r->bytes = NULL;
    r->size = r->capacity = 0;
}
