#pragma once

#include <QtGlobal>

#include <cerrno>

/// The old shell-start result codes: 32 or more means started, below 32 an error.
/// Every start, of a program or through the desktop, reports in these.
namespace ShellCode {
inline constexpr quint16 started = 42;
inline constexpr quint16 unexpected = 0;
inline constexpr quint16 fileNotFound = 2;
inline constexpr quint16 invalidPath = 3;
inline constexpr quint16 protectionError = 5;
inline constexpr quint16 outOfMemory = 8;
inline constexpr quint16 invalidProgram = 11;
inline constexpr quint16 noAssociation = 14;
/// The old code for a library that would not load, which the old report left
/// unnamed: here the module that opens documents and desktop entries.
inline constexpr quint16 componentMissing = 20;
} // namespace ShellCode

/// The one table from a system error (errno value) to the old code nearest to it.
/// Inline, as the desktop-open module, which links nothing of ours, uses it too.
inline quint16 shellCodeForErrno(int error)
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
        return ShellCode::unexpected;
    }
}
