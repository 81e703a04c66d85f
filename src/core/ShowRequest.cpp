/*
 * Collects a request piece by piece and turns it into a process context once its closing pair of
 * NULs has arrived. add() checks the size and the header and then hands over to parse(), which
 * splits the bytes at the NULs, checks each field and matches the named streams with the
 * descriptors gathered so far. The descriptors must therefore be added before the bytes that
 * complete the request. Complete and Refused are final states, and one bad field refuses the whole
 * request.
 */
#include "core/ShowRequest.h"

#include <cctype>

#include <sys/resource.h>

namespace {

// A decimal or octal number within [low, high], nothing else.
std::optional<qint64> numberIn(QByteArrayView text, int base, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    // toLongLong accepts a leading plus sign, so that is turned away separately. In base 8 the
    // text "022" gives 18.
    if (!ok || text.isEmpty() || text.front() == '+' || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<quint64> limitValue(QByteArrayView text)
{
    // A lone dash stands for no limit.
    if (text == "-")
        return quint64(RLIM_INFINITY);
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    if (!ok || text.isEmpty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    return value;
}

std::optional<QList<ResourceLimit>> parseLimits(QByteArrayView text)
{
    QList<ResourceLimit> limits;
    // No limits is a valid answer, an empty list; nullopt is kept for text that refuses the
    // request.
    if (text.isEmpty())
        return limits;
    for (const QByteArray &entry : text.toByteArray().split(';')) {
        const QList<QByteArray> parts = entry.split(':');
        if (parts.size() != 3)
            return std::nullopt;
        const auto resource = numberIn(parts[0], 10, 0, RLIM_NLIMITS - 1);
        const auto soft = limitValue(parts[1]);
        const auto hard = limitValue(parts[2]);
        // With a limit of "-" counting as the largest value, "7:1024:4096" passes while "7:-:4096"
        // is refused.
        if (!resource || !soft || !hard || *soft > *hard)
            return std::nullopt;
        limits << ResourceLimit{int(*resource), *soft, *hard};
    }
    return limits;
}

std::optional<QList<int>> parseStreams(QByteArrayView text)
{
    QList<int> streams;
    if (text.isEmpty())
        return streams;
    for (const QByteArray &entry : text.toByteArray().split(',')) {
        const auto stream = numberIn(entry, 10, 0, 2);
        // Each number must be above the one before: "0,2" passes, "2,0" and "1,1" do not. That
        // leaves at most three streams, none named twice.
        if (!stream || (!streams.isEmpty() && *stream <= streams.back()))
            return std::nullopt;
        streams << int(*stream);
    }
    return streams;
}

std::optional<QByteArrayView> fieldValue(QByteArrayView field, QByteArrayView prefix)
{
    if (!field.startsWith(prefix))
        return std::nullopt;
    return field.sliced(prefix.size());
}

} // namespace

bool ShowRequestReader::addDescriptors(std::vector<UniqueDescriptor> &&descriptors)
{
    for (UniqueDescriptor &descriptor : descriptors)
        mDescriptors.push_back(std::move(descriptor));
    // The count runs over all calls, not just this one. The surplus is stored as well; only the
    // result tells the caller.
    return mDescriptors.size() <= 3;
}

ShowRequestReader::State ShowRequestReader::add(QByteArrayView bytes)
{
    if (mState != State::Incomplete)
        return mState;
    if (mBytes.size() + bytes.size() > mMaxBytes)
        return mState = State::Refused;
    // The pair of NULs may be split between two pieces, so the search goes back one byte: with 500
    // bytes held it starts at 499, yet never inside the header.
    const qsizetype searchFrom = std::max<qsizetype>(kShowRequestHeader.size(), mBytes.size() - 1);
    mBytes.append(bytes);
    if (mBytes.size() < kShowRequestHeader.size()) {
        // A beginning that already differs from the header is refused without waiting for the
        // rest.
        if (!kShowRequestHeader.startsWith(QByteArrayView(mBytes)))
            return mState = State::Refused;
        return mState;
    }
    if (!mBytes.startsWith(kShowRequestHeader))
        return mState = State::Refused;
    // Every field after the folder is non-empty, so two NULs in a row end the request.
    if (mBytes.indexOf(QByteArrayView("\0\0", 2), searchFrom) < 0)
        return mState;
    return parse();
}

ShowRequestReader::State ShowRequestReader::parse()
{
    // The folder, the four fields of the process, the entries, the last NUL.
    QList<QByteArrayView> fields;
    qsizetype at = kShowRequestHeader.size();
    for (;;) {
        const qsizetype nul = mBytes.indexOf('\0', at);
        fields << QByteArrayView(mBytes).sliced(at, nul - at);
        at = nul + 1;
        // The folder alone may be empty, hence the size test. add() has found a pair of NULs past
        // the header, so each search in this loop finds one.
        if (fields.size() > 1 && fields.back().isEmpty())
            break;
    }
    ProcessContext context;
    // Six is the least: the folder, mask, nice value, limits, streams and the empty field that
    // closes the request, with no environment entries.
    if (at != mBytes.size() || fields.size() < 6) // nothing may follow the request
        return mState = State::Refused;
    context.folder = fields[0].toByteArray();
    QList<QByteArray> environment;
    environment.reserve(fields.size() - 6);
    // Entries start after the five fixed fields and stop before the empty closing one.
    for (qsizetype i = 5; i + 1 < fields.size(); ++i) {
        if (!fields[i].contains('='))
            return mState = State::Refused;
        environment << fields[i].toByteArray();
    }
    context.environment = std::move(environment);
    if (!takeStreams(context, fields[4]))
        return mState = State::Refused;
    const std::optional<QByteArrayView> mask = fieldValue(fields[1], ZANFOR_SHOW_UMASK);
    const std::optional<QByteArrayView> nice = fieldValue(fields[2], ZANFOR_SHOW_NICE);
    const std::optional<QByteArrayView> limits = fieldValue(fields[3], ZANFOR_SHOW_LIMITS);
    const auto maskValue = mask ? numberIn(*mask, 8, 0, 0777) : std::nullopt;
    const auto niceValue = nice ? numberIn(*nice, 10, -20, 19) : std::nullopt;
    auto limitList = limits ? parseLimits(*limits) : std::nullopt;
    if (!maskValue || !niceValue || !limitList)
        return mState = State::Refused;
    context.fileMask = mode_t(*maskValue);
    context.niceValue = int(*niceValue);
    context.limits = std::move(*limitList);
    mRequest = std::move(context);
    mBytes = QByteArray();
    return mState = State::Complete;
}

// The standard streams the client named must be the descriptors it sent, in order.
bool ShowRequestReader::takeStreams(ProcessContext &context, QByteArrayView field)
{
    const std::optional<QByteArrayView> value = fieldValue(field, ZANFOR_SHOW_STREAMS);
    const auto streams = value ? parseStreams(*value) : std::nullopt;
    if (!streams || std::size_t(streams->size()) != mDescriptors.size())
        return false;
    std::array<UniqueDescriptor, 3> slots;
    // For "0,2" the first descriptor goes to slot 0 and the second to slot 2, while slot 1 stays
    // as it was constructed.
    for (qsizetype i = 0; i < streams->size(); ++i)
        slots[std::size_t((*streams)[i])] = std::move(mDescriptors[std::size_t(i)]);
    mDescriptors.clear();
    context.standardStreams = std::move(slots);
    return true;
}
