/*
 * Folds errno values into the few shell-start codes, all of them below 32 and so errors.
 */
#include "platform/ShellCodes.h"

#include <cerrno>

quint16 shellCodeForErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ShellCode::fileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ShellCode::invalidPath;
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return ShellCode::protectionError;
    case ENOEXEC:
    case EISDIR:
    case ELIBBAD:
        return ShellCode::invalidProgram;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
    case EMFILE:
    case ENFILE:
        return ShellCode::outOfMemory;
    default:
        // Any other value lands here, even 0, so call this only after a failure.
        return ShellCode::unexpected;
    }
}
