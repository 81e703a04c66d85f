#pragma once

#include "platform/base/Outcome.h"

#include <QByteArray>

struct ProcessContext;
#include <QList>

#include <sys/types.h>

struct AskerLaunch;

/// Starts program (a path) with arguments, without waiting for it, the way every
/// program Zanfor starts is started: a session of its own, default handling of
/// every signal, an empty signal mask, no descriptors but 0, 1 and 2, and otherwise
/// what the asker's own child would have (see ProcessContext.h). It outlives Zanfor.
/// A non-empty directory becomes its working directory, else it starts in the asker's.
/// Fails with the system's error when it could not be started (the exec or the change
/// of directory failed in the child too).
Outcome spawnDetached(const ProcessContext &asker, const QByteArray &program,
                      const QList<QByteArray> &arguments, const QByteArray &directory = {});

/// A program started as spawnDetached starts one, with what launch makes ready of the
/// asker, that keeps one more of Zanfor's descriptors (passed, at the same number; -1
/// for none): a helper that reports back through it. Its process id, for the caller
/// to wait for, or why it could not be started.
struct Spawned {
    Outcome outcome;
    pid_t pid = -1;
};
Spawned spawnPassing(const QByteArray &program, const QList<QByteArray> &arguments,
                     const QByteArray &directory, AskerLaunch &launch, int passed);

/// What a POSIX shell of the asker's would run for a name without a slash: the first
/// executable file of that name along its PATH (an empty entry is its folder); empty
/// when there is none.
QByteArray findOnPath(const ProcessContext &asker, const QByteArray &name);
