/* The rule for a folder fit for the user's sockets, in plain C for both the program
 * and zanfor-show, which must find the same folder. */
#ifndef ZANFOR_PRIVATE_FOLDER_H
#define ZANFOR_PRIVATE_FOLDER_H

#include <sys/stat.h>
#include <unistd.h>

/* The fallback's name in the temporary folder, with the user's id. */
#define ZANFOR_PRIVATE_FALLBACK "zanfor-%u"

/* A directory, no link, ours, closed to others. */
static inline int zanfor_is_private_folder(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

#endif
