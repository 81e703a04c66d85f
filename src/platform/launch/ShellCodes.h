#pragma once

#include <cerrno>
#include <cstdint>

/// The old shell-start result codes: 32 or more means started, below 32 an error.
/// Every start, of a program or through the desktop, reports in these.
namespace ShellCode {
inline constexpr std::uint16_t started = 42;
inline constexpr std::uint16_t unexpected = 0;
inline constexpr std::uint16_t fileNotFound = 2;
inline constexpr std::uint16_t invalidPath = 3;
inline constexpr std::uint16_t protectionError = 5;
inline constexpr std::uint16_t outOfMemory = 8;
inline constexpr std::uint16_t invalidProgram = 11;
inline constexpr std::uint16_t noAssociation = 14;
/// The old code for a library that would not load, which the old report left
/// unnamed: here the helper that opens documents and desktop entries, zanfor-open.
inline constexpr std::uint16_t componentMissing = 20;
/// That helper did not finish within its time and was stopped: the old code for a
/// start short of resources, the reason said beside it.
inline constexpr std::uint16_t stoppedTooSlow = outOfMemory;
} // namespace ShellCode

/// The one table from a system error (errno value) to the old code nearest to it.
/// Inline and free of the toolkit, as zanfor-open, which links nothing of ours, uses it
/// too.
inline std::uint16_t shellCodeForErrno(int error)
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
