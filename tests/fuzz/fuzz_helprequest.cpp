// libFuzzer target for the request parser. Any bytes, in any pieces, must give the
// same answer as at once and never more than the limit kept; a request written and
// then parsed, whole or in pieces, must give back the same fields.
#include "help/HelpRequest.h"
#include "platform/display/WaylandActivation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

HelpRequestReader::State readInPieces(QByteArrayView bytes, qsizetype piece,
                                      std::optional<HelpRequest> &request)
{
    HelpRequestReader reader;
    HelpRequestReader::State state = HelpRequestReader::State::Incomplete;
    for (qsizetype at = 0; at < bytes.size() && state == HelpRequestReader::State::Incomplete; at += piece)
        state = reader.add(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    request = reader.request();
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = data[0] % 16 + 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    // Arbitrary bytes: whole and in pieces agree, and a request found reads back.
    std::optional<HelpRequest> whole, pieces;
    const auto wholeState = readInPieces(bytes, bytes.size() + 1, whole);
    if (readInPieces(bytes, piece, pieces) != wholeState || whole != pieces)
        std::abort();
    if (whole && HelpRequest::decode(whole->encode()) != whole)
        std::abort();
    (void)HelpRequest::decode(bytes);

    // The same bytes as the fields of a request: file, then four bytes of context,
    // then the title, and after another NUL an activation token of a size the
    // request takes.
    const qsizetype split = bytes.indexOf('\0');
    if (split < 0 || bytes.size() < split + 5)
        return 0;
    std::int32_t context = 0;
    std::memcpy(&context, bytes.data() + split + 1, sizeof context);
    const QByteArrayView rest = bytes.sliced(split + 5);
    const qsizetype tokenSplit = rest.indexOf('\0');
    const QByteArrayView title = tokenSplit < 0 ? rest : rest.first(tokenSplit);
    const QByteArrayView token = tokenSplit < 0 ? QByteArrayView() : rest.sliced(tokenSplit + 1);
    const HelpRequest request{QString::fromUtf8(bytes.first(split)), context, QString::fromUtf8(title),
                              token.first(std::min(token.size(), kMaxActivationTokenSize)).toByteArray()};
    const QByteArray encoded = request.encode();
    if (HelpRequest::decode(encoded) != request)
        std::abort();
    std::optional<HelpRequest> read;
    const auto state = readInPieces(encoded, piece, read);
    const auto expected = encoded.size() <= kMaxHelpRequestBytes ? HelpRequestReader::State::Complete
                                                                 : HelpRequestReader::State::Refused;
    if (state != expected || (state == HelpRequestReader::State::Complete && read != request))
        std::abort();
    return 0;
}
