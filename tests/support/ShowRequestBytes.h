#pragma once

#include "platform/launch/ProcessContext.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

#include <cstddef>

#include <sys/types.h>

/// An asker as a test makes it up.
struct MadeUpAsker {
    QByteArray folder;
    mode_t fileMask = 022;
    int niceValue = 0;
    QList<ResourceLimit> limits;
    QList<int> streams;
    QByteArrayList environment;
};

/// The bytes zanfor-show's own writer (show/ShowRequestWriter.h) sends for asker.
QByteArray writtenShowRequest(const MadeUpAsker &asker);
/// The same, written into a room of roomSize bytes of the caller's; keptInRoom says
/// whether the bytes were still there at the end (not outgrown).
QByteArray writtenShowRequest(const MadeUpAsker &asker, std::size_t roomSize, bool *keptInRoom);
/// The bytes it sends for this process, with the given entries in place of its own,
/// naming none of its standard streams (no descriptors go with bytes).
QByteArray thisProcessShowRequest(const QByteArrayList &replaced = {});
