#pragma once

#include <algorithm>
#include <csignal>

#include <fcntl.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

/// What a started program takes on from its asker between fork and exec. Made ready
/// before the fork, since the child is a copy of a threaded process and may call
/// nothing but the system until it execs. Kept to plain data and inline functions:
/// zanfor-open, which links nothing of ours, detaches the applications it starts too.
struct ChildSetup {
    /// The asker's folder, where the program starts unless it is given one; null:
    /// this process's own.
    const char *folder = nullptr;
    bool hasStreams = false;       ///< false: keep this process's standard streams
    int streams[3] = {-1, -1, -1}; ///< -1: closed
    int fileMask = -1;             ///< -1: keep this one
    bool hasNiceValue = false;
    int niceValue = 0;
    int limitCount = 0;
    struct {
        int resource;
        rlimit value;
    } limits[RLIM_NLIMITS] = {};
};

/// One of the asker's resource limits. Where the pair is above what this process may
/// raise itself to (a hard limit above its own, which takes privilege), both halves
/// are held to its own hard limit instead of dropping the pair: the asker's tighter
/// soft limit (core dumps off, fewer files) still holds, as a lower hard one does.
inline void applyAskerLimit(int resource, const rlimit &asked)
{
    const auto which = static_cast<__rlimit_resource>(resource);
    if (setrlimit(which, &asked) == 0)
        return;
    rlimit own{};
    if (getrlimit(which, &own) != 0)
        return; // only for a resource this system does not know: nothing to hold to
    const rlim_t hard = std::min(asked.rlim_max, own.rlim_max);
    const rlimit granted{std::min(asked.rlim_cur, hard), hard};
    (void)setrlimit(which, &granted); // within our own hard limit: lowering always goes
}

/// The asker's file mask, nice value and resource limits. Each is as far as this
/// process may go: a priority above what it may raise itself to stays at its own, as
/// it would for a program the asker's own process could not raise; limits as above.
inline void applyAskerAttributes(const ChildSetup &setup)
{
    if (setup.fileMask >= 0)
        (void)umask(static_cast<mode_t>(setup.fileMask)); // gives the old mask; cannot fail
    if (setup.hasNiceValue)
        (void)setpriority(PRIO_PROCESS, 0, setup.niceValue); // see above
    for (int i = 0; i < setup.limitCount; ++i)
        applyAskerLimit(setup.limits[i].resource, setup.limits[i].value);
}

/// Into the asker's folder; to "/" when it has gone, as a fresh start in a folder
/// that has gone would be left.
inline void enterAskerFolder(const ChildSetup &setup)
{
    if (setup.folder && chdir(setup.folder) != 0)
        (void)!chdir("/"); // "/" is always there
}

/// The asker's standard input, output and error in place of this process's. Each is
/// first moved above them all, so that none is overwritten before it is copied.
inline bool takeAskerStreams(const ChildSetup &setup)
{
    if (!setup.hasStreams)
        return true;
    int moved[3];
    for (int i = 0; i < 3; ++i) {
        moved[i] = setup.streams[i] < 0 ? -1 : fcntl(setup.streams[i], F_DUPFD, 10);
        if (setup.streams[i] >= 0 && moved[i] < 0)
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (moved[i] < 0) {
            (void)close(i); // closed for the asker: closed for its program
        } else if (dup2(moved[i], i) < 0) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
        if (moved[i] >= 0)
            (void)close(moved[i]);
    return true;
}

/// A session of its own, and every signal at its default and unblocked, whatever the
/// starting process had: a started program runs on its own.
inline void detachChild()
{
    (void)setsid(); // fails only for a group leader, which a child just forked is not
    for (int signal = 1; signal < NSIG; ++signal)
        (void)::signal(signal, SIG_DFL); // glibc's own two refuse; exec resets them anyway
    sigset_t none;
    (void)sigemptyset(&none);
    (void)sigprocmask(SIG_SETMASK, &none, nullptr); // fails only for a bad argument
}
