/*
 * Turns an asker, made up or taken from the running process, into the bytes the C writer produces
 * for it. Both public paths fill a zanfor_show_asker with pointers into local storage and hand it
 * to written(), which copies the result out, so that storage has to live until written() returns.
 * A request the writer marks as failed comes back as an empty array.
 */
#include "support/ShowRequestBytes.h"

#include "show/ShowRequestWriter.h"

#include <climits>
#include <vector>

namespace {

QByteArray nameOf(const QByteArray &entry) { return entry.left(entry.indexOf('=')); }

QByteArray written(const zanfor_show_asker &asker, std::size_t roomSize = 0, bool *keptInRoom = nullptr)
{
    std::vector<char> room(roomSize);
    zanfor_show_request request{};
    // A room of size 0 is passed as null, so keptInRoom is then false.
    request.room = roomSize ? room.data() : nullptr;
    request.room_size = roomSize;
    zanfor_show_write_request(&request, &asker);
    // Copied before the request is freed and room goes out of scope, as the bytes may lie in
    // either.
    const QByteArray bytes =
        request.failed ? QByteArray() : QByteArray(request.bytes, qsizetype(request.size));
    if (keptInRoom)
        *keptInRoom = request.room && request.bytes == request.room;
    zanfor_show_free_request(&request);
    return bytes;
}

// The entries as the C library keeps them: NULL-ended, pointing into environment.
std::vector<char *> entryPointers(QByteArrayList &environment)
{
    // data() detaches a shared entry, so the pointers lead into this list's own bytes: the list
    // must outlive them and stay unchanged.
    std::vector<char *> pointers;
    for (QByteArray &entry : environment)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

QByteArray writtenShowRequest(const MadeUpAsker &made) { return writtenShowRequest(made, 0, nullptr); }

QByteArray writtenShowRequest(const MadeUpAsker &made, std::size_t roomSize, bool *keptInRoom)
{
    zanfor_show_asker asker{};
    asker.folder = made.folder.constData();
    asker.file_mask = made.fileMask;
    asker.nice = made.niceValue;
    for (const ResourceLimit &limit : made.limits)
        asker.limits[asker.limit_count++] = {limit.resource, rlim_t(limit.soft), rlim_t(limit.hard)};
    for (int stream : made.streams)
        asker.streams[asker.stream_count++] = stream;
    // A copy, because made is const and entryPointers() needs entries it may detach.
    QByteArrayList environment = made.environment;
    const std::vector<char *> entries = entryPointers(environment);
    asker.environment = entries.data();
    return written(asker, roomSize, keptInRoom);
}

QByteArray thisProcessShowRequest(const QByteArrayList &replaced)
{
    char folder[PATH_MAX];
    zanfor_show_asker asker;
    zanfor_show_this_process(&asker, folder, sizeof folder);
    asker.stream_count = 0; // no descriptors go with these bytes
    QByteArrayList names;
    for (const QByteArray &entry : replaced)
        names << nameOf(entry);
    QByteArrayList environment;
    // Own entries whose name is replaced are dropped first: with "HOME=/x" given, the process's
    // HOME entry goes and "HOME=/x" is appended, so the name does not occur twice.
    for (char *const *entry = asker.environment; *entry; ++entry)
        if (!names.contains(nameOf(*entry)))
            environment << *entry;
    environment << replaced;
    const std::vector<char *> entries = entryPointers(environment);
    asker.environment = entries.data();
    return written(asker);
}
