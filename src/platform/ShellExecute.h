#pragma once

#include <QString>
#include <QtGlobal>

/// Starts a program, or opens a document, folder or desktop entry in its default
/// application, without waiting for it. The result keeps the old convention: 32 or
/// more means started; 0 to 31 is an old error code (2 file not found, 3 invalid
/// path, 5 protection error, 8 out of memory, 11 invalid program file, 14 no
/// associated application).
///
/// No shell ever sees the texts. A name without a slash is looked up on PATH; a
/// relative path with a slash is taken from the working directory. The started
/// program gets a session of its own, default signal handling, an empty signal mask
/// and no descriptors but 0, 1 and 2, and outlives Zanfor.
quint16 ShellExecute(quintptr ownerWindow, const QString &operation, const QString &file,
                     const QString &parameters, const QString &directory, int showCommand);
