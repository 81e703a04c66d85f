/*
 * Builds a request from pieces of any size. Bytes collect in add until the header and a closing
 * pair of NULs have come; parse then cuts them into the working directory and the environment
 * entries. Complete and Refused are final.
 */
#include "app/ShowRequest.h"

ShowRequestReader::State ShowRequestReader::add(QByteArrayView bytes)
{
    if (mState != State::Incomplete)
        return mState;
    // Checked before appending, so the buffer never grows past the limit.
    if (mBytes.size() + bytes.size() > mMaxBytes)
        return mState = State::Refused;
    // Steps back one byte because the closing pair may be split between pieces: with 50 bytes
    // held, the search starts at 49.
    const qsizetype searchFrom = std::max<qsizetype>(0, mBytes.size() - 1);
    mBytes.append(bytes);
    if (mBytes.size() < kShowRequestHeader.size()) {
        if (!kShowRequestHeader.startsWith(QByteArrayView(mBytes)))
            return mState = State::Refused;
        return mState;
    }
    if (!mBytes.startsWith(kShowRequestHeader))
        return mState = State::Refused;
    // The end is two NULs in a row after the header, or the header's own end followed
    // by an empty working directory and no entries.
    const qsizetype end =
        mBytes.indexOf(QByteArrayView("\0\0", 2), std::max(searchFrom, kShowRequestHeader.size() - 1));
    if (end < 0)
        return mState;
    return parse();
}

ShowRequestReader::State ShowRequestReader::parse()
{
    ShowRequest request;
    qsizetype at = kShowRequestHeader.size();
    bool first = true;
    for (;;) {
        // Always finds a NUL, since add calls this only once the closing pair is there.
        const qsizetype nul = mBytes.indexOf('\0', at);
        const QByteArray field = mBytes.mid(at, nul - at);
        at = nul + 1;
        // The first field may be empty without ending the request; a later empty one ends it.
        if (first) {
            request.workingDirectory = field;
            first = false;
            continue;
        }
        if (field.isEmpty())
            break;
        if (!field.contains('='))
            return mState = State::Refused;
        request.environment << field;
    }
    if (at != mBytes.size()) // nothing may follow the request
        return mState = State::Refused;
    mRequest = std::move(request);
    mBytes.clear();
    return mState = State::Complete;
}

QByteArray takeEnvironmentEntry(QList<QByteArray> &environment, QByteArrayView name)
{
    QByteArray value;
    environment.removeIf([&](const QByteArray &entry) {
        // The size test keeps the index in range, and the '=' test keeps PATH from matching
        // PATHEXT=x.
        const bool named = entry.size() > name.size() && entry.startsWith(name) && entry[name.size()] == '=';
        if (named)
            value = entry.mid(name.size() + 1);
        return named;
    });
    return value;
}
