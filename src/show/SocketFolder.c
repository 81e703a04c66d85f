#define _GNU_SOURCE
#include "show/SocketFolder.h"

#include "show/PlainText.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int zanfor_is_private_folder(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

/* The temporary folder as one path, whatever way TMPDIR writes it ("//", links,
 * a trailing slash): a relative or missing one, or the root, which is no place to
 * make folders in, counts as unset. */
static void temporary_folder(char resolved[PATH_MAX])
{
    const char *temp = getenv("TMPDIR");
    struct stat st;
    if (temp && temp[0] == '/' && realpath(temp, resolved) && strcmp(resolved, "/") != 0 &&
        stat(resolved, &st) == 0 && S_ISDIR(st.st_mode))
        return;
    if (!realpath("/tmp", resolved) || strcmp(resolved, "/") == 0)
        strcpy(resolved, "/tmp");
}

int zanfor_socket_folder(char *folder, size_t size, int make)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && zanfor_is_private_folder(runtime))
        return zanfor_join(folder, size, runtime, "");
    char temp[PATH_MAX];
    temporary_folder(temp);
    char user[ZANFOR_UNSIGNED_TEXT_SIZE];
    (void)zanfor_unsigned_text(user, (unsigned)geteuid(), 10);
    if (!zanfor_join(folder, size, temp, "/zanfor-") || !zanfor_join(folder, size, folder, user))
        return 0;
    if (make)
        (void)mkdir(folder, 0700); /* there already, or checked next */
    return zanfor_is_private_folder(folder);
}
