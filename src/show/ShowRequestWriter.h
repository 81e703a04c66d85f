/* The request zanfor-show sends (see ShowProtocol.h), written in one place: the
 * client sends what this writes, and the tests give its bytes to the resident's
 * reader. */
#ifndef ZANFOR_SHOW_REQUEST_WRITER_H
#define ZANFOR_SHOW_REQUEST_WRITER_H

#include <stddef.h>
#include <sys/resource.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

struct zanfor_show_limit {
    int resource;
    rlim_t soft, hard; /* RLIM_INFINITY for none */
};

/* What a request says of the process that asks. */
struct zanfor_show_asker {
    const char *folder;
    mode_t file_mask;
    int nice;
    struct zanfor_show_limit limits[RLIM_NLIMITS];
    int limit_count;
    /* The standard descriptors (0 to 2) that go with the request, in order. */
    int streams[3];
    int stream_count;
    /* NULL-ended; entries without a name and "=" are left out. */
    char *const *environment;
};

/* A growing buffer; once failed (out of memory, or past ZANFOR_SHOW_MAX_REQUEST) it
 * stays failed. Zero-initialised it is empty. It is written into room first, when the
 * caller gives one (room_size bytes, which outlive it): only a request that outgrows
 * that is allocated. */
struct zanfor_show_request {
    char *bytes;
    size_t size, capacity;
    int failed;
    char *room;
    size_t room_size;
};

/* This process as it asks: its folder (written to folder, size bytes; empty when it
 * has none), file mask, nice value, resource limits, open standard descriptors and
 * environment. */
void zanfor_show_this_process(struct zanfor_show_asker *asker, char *folder, size_t size);

/* Appends the request for asker to request: the header, then the fields. */
void zanfor_show_write_request(struct zanfor_show_request *request, const struct zanfor_show_asker *asker);

void zanfor_show_free_request(struct zanfor_show_request *request);

#ifdef __cplusplus
}
#endif

#endif
