/* Where this user's sockets live, in plain C: zanfor-show looks for the resident
 * there, and the resident and the help viewer listen there, so the folder is found
 * by this one rule, byte for byte the same path at both ends. */
#ifndef ZANFOR_SOCKET_FOLDER_H
#define ZANFOR_SOCKET_FOLDER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Whether path is fit for the user's sockets: a directory, not a link to one, owned
 * by this process's user, with no permissions for group or others. */
int zanfor_is_private_folder(const char *path);

/* Writes the folder to folder (size bytes) and gives 1, or gives 0 when there is
 * none. It is XDG_RUNTIME_DIR when that is an absolute path to a private folder;
 * else zanfor-<uid> in the temporary folder, which is TMPDIR when that is an
 * absolute path to a directory other than "/", else /tmp, either with its links
 * resolved. The fallback is made when missing and make is set (only those who
 * listen need to), and is taken only when it is private. */
int zanfor_socket_folder(char *folder, size_t size, int make);

#ifdef __cplusplus
}
#endif

#endif
