#pragma once

#include <QString>

/// Whether path is a folder fit for a user's sockets: a directory, not a link to
/// one, owned by this process's user, with no permissions for group or others.
bool isPrivateFolder(const QString &path);

/// The user's folder for sockets, as zanfor-show finds it (show/SocketFolder.h):
/// XDG_RUNTIME_DIR when it is an absolute path to a private folder, else a private
/// folder of the user's own in the temporary folder, made when missing. Empty when
/// neither is to be had (someone else made the fallback folder, or left it open).
QString privateRuntimeFolder();
