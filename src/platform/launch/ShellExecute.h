#pragma once

#include <QString>
#include <QtGlobal>

struct ProcessContext;

/// Starts a program, or opens a document, folder or desktop entry in its default
/// application, without waiting for it. The result keeps the old convention: 32 or
/// more means started; 0 to 31 is an old error code (2 file not found, 3 invalid
/// path, 5 protection error, 8 out of memory, 11 invalid program file, 14 no
/// associated application).
///
/// No shell ever sees the texts. A name without a slash is looked up on the asker's
/// PATH; a relative path with a slash is taken from the working directory, or from
/// the asker's folder without one. The started program gets what the asker's own
/// child would (see spawnDetached): a session of its own, default signal handling, an
/// empty signal mask and no descriptors but 0, 1 and 2, and outlives Zanfor.
quint16 ShellExecute(quintptr ownerWindow, const QString &operation, const QString &file,
                     const QString &parameters, const QString &directory, int showCommand,
                     const ProcessContext &asker);
