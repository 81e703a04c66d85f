/*
 * Passes paths to the C functions of show/SocketFolder.h in the file system's encoding; a folder
 * not found becomes an empty string.
 */
#include "platform/ipc/RuntimeFolder.h"

#include "show/SocketFolder.h"

#include <QFile>

#include <climits>

bool isPrivateFolder(const QString &path)
{
    return zanfor_is_private_folder(QFile::encodeName(path).constData());
}

QString privateRuntimeFolder()
{
    char folder[PATH_MAX];
    return zanfor_socket_folder(folder, sizeof folder, 1) ? QFile::decodeName(folder) : QString();
}
