/*
 * Writes a help request as four lines and reads it back strictly, whole or in pieces.
 * HelpRequestReader counts line ends across the pieces to find where the frame stops, then has
 * decode() judge what it gathered. Complete and Refused are final: a reader serves one request.
 */
#include "help/HelpRequest.h"

#include "platform/display/Display.h"
#include "platform/ipc/Ipc.h"

namespace {

constexpr int kLinesPerRequest = 4;

std::optional<QByteArray> decodeBytes(QByteArrayView line)
{
    // Without this flag Qt skips characters that are not base64, and a damaged line would decode
    // to something else.
    auto decoded =
        QByteArray::fromBase64Encoding(line.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QString> decodeText(QByteArrayView line)
{
    const auto decoded = decodeBytes(line);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

} // namespace

QByteArray HelpRequest::encode() const
{
    // File "A" with context 5 and nothing more gives "QQ==", "5" and two empty lines.
    return file.toUtf8().toBase64() + '\n' + QByteArray::number(context) + '\n' + title.toUtf8().toBase64() +
           '\n' + activationToken.toBase64() + '\n';
}

std::optional<HelpRequest> HelpRequest::decode(QByteArrayView bytes)
{
    QByteArrayView lines[kLinesPerRequest];
    qsizetype start = 0;
    for (QByteArrayView &line : lines) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            return std::nullopt;
        line = bytes.sliced(start, end - start);
        start = end + 1;
    }
    // Bytes after the fourth line end make the frame invalid.
    if (start != bytes.size())
        return std::nullopt;
    // Only what encode() writes: digits with an optional minus, nothing around them.
    const QByteArrayView number = lines[1];
    // toInt() alone would also take a leading blank or plus sign. When this test fails, ok stays
    // false and the request is refused below.
    const bool signedDigits =
        !number.isEmpty() && (number.front() == '-' || (number.front() >= '0' && number.front() <= '9'));
    bool ok = false;
    const int context = signedDigits ? number.toByteArray().toInt(&ok) : 0;
    const auto file = decodeText(lines[0]);
    const auto title = decodeText(lines[2]);
    const auto token = decodeBytes(lines[3]);
    if (!ok || !file || !title || !token || token->size() > kMaxActivationTokenSize)
        return std::nullopt;
    return HelpRequest{*file, context, *title, *token};
}

HelpRequestReader::State HelpRequestReader::add(QByteArrayView piece)
{
    if (mState != State::Incomplete)
        return mState;
    qsizetype from = 0;
    while (mLines < kLinesPerRequest) {
        const qsizetype end = piece.indexOf('\n', from);
        if (end < 0)
            break;
        ++mLines;
        from = end + 1;
    }
    // On the fourth line end, from is just past it and the rest of the piece is dropped; until
    // then the whole piece is kept.
    const qsizetype taken = mLines == kLinesPerRequest ? from : piece.size();
    // Checked before appending, so mBytes never grows past the limit.
    if (mBytes.size() + taken > mMaxBytes) {
        mBytes.clear();
        return mState = State::Refused;
    }
    mBytes.append(piece.first(taken));
    if (mLines < kLinesPerRequest)
        return mState;
    mRequest = HelpRequest::decode(mBytes);
    mBytes.clear();
    return mState = mRequest ? State::Complete : State::Refused;
}

QString helpSocketPath()
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/zanfor-help.socket");
}
