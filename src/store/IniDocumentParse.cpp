// Reading a file into an IniDocument: one pass over its lines, each classified once.
#include "store/IniDocument.h"

#include "store/AsciiText.h"
#include "store/IniText.h"
#include "store/TextCodec.h"

#include <QByteArrayView>

#include <cstring>

using namespace iniText;

namespace {

// Splits the file into lines, which end at LF, CR LF or a lone CR.
class LineSplitter {
public:
    explicit LineSplitter(const QByteArray &bytes)
        : mData(bytes.constData()), mSize(bytes.size()), mCrAt(nextCrFrom(0))
    {
    }
    bool atEnd() const { return mPos >= mSize; }
    /// The next line's start, length and ending's length.
    void next(qsizetype &start, qint32 &length, qint8 &endingLength)
    {
        start = mPos;
        const auto *lf =
            static_cast<const char *>(std::memchr(mData + mPos, '\n', std::size_t(mSize - mPos)));
        const qsizetype lfAt = lf ? lf - mData : mSize;
        if (mCrAt < mPos)
            mCrAt = nextCrFrom(mPos);
        const bool endsAtCr = mCrAt < lfAt;
        const qsizetype end = endsAtCr ? mCrAt : lfAt;
        length = static_cast<qint32>(end - mPos);
        endingLength = end == mSize ? 0 : (endsAtCr && lf && end + 1 == lfAt) ? 2 : 1;
        mPos = end + endingLength;
    }

private:
    // Where the next CR is, so that files without any (most) are not searched for one per line.
    qsizetype nextCrFrom(qsizetype from) const
    {
        const auto *cr =
            static_cast<const char *>(std::memchr(mData + from, '\r', std::size_t(mSize - from)));
        return cr ? cr - mData : mSize;
    }

    const char *mData;
    qsizetype mSize;
    qsizetype mPos = 0;
    qsizetype mCrAt;
};

} // namespace

struct IniDocument::LineText {
    enum class Kind { Other, Comment, SectionHeader, Key } kind = Kind::Other;
    bool hasContent = false; // anything but blanks
    // The section's name, or the key's name and value, trimmed; places in the file.
    qsizetype nameStart = 0;
    qsizetype nameLength = 0;
    qsizetype valueStart = 0;
    qsizetype valueLength = 0;
};

// A line is a comment only when ';' is its first character; a header is '[' after
// blanks, its name up to ']'; a key line has a '='.
IniDocument::LineText IniDocument::classifyLine(const QByteArray &bytes, qsizetype start, qsizetype length)
{
    LineText line;
    if (start == 0 && QByteArrayView(bytes).startsWith("\xEF\xBB\xBF")) {
        start += 3; // a byte-order mark is no part of the first line's text
        length = qMax<qsizetype>(0, length - 3);
    }
    qsizetype trimmedStart = start, trimmedLength = length;
    trimRange(bytes, trimmedStart, trimmedLength);
    line.hasContent = trimmedLength > 0;
    const char *const data = bytes.constData();
    if (length > 0 && data[start] == ';') {
        line.kind = LineText::Kind::Comment;
    } else if (trimmedLength > 0 && data[trimmedStart] == '[') {
        line.kind = LineText::Kind::SectionHeader;
        line.nameStart = trimmedStart + 1;
        line.nameLength = trimmedLength - 1;
        if (const void *close = std::memchr(data + line.nameStart, ']', std::size_t(line.nameLength)))
            line.nameLength = static_cast<const char *>(close) - (data + line.nameStart);
        trimRange(bytes, line.nameStart, line.nameLength);
    } else if (const void *equals = std::memchr(data + start, '=', std::size_t(length))) {
        line.kind = LineText::Kind::Key;
        const qsizetype eq = static_cast<const char *>(equals) - data;
        line.nameStart = start;
        line.nameLength = eq - start;
        trimRange(bytes, line.nameStart, line.nameLength);
        line.valueStart = eq + 1;
        line.valueLength = start + length - line.valueStart;
        trimRange(bytes, line.valueStart, line.valueLength);
    }
    return line;
}

qsizetype IniDocument::openSection(std::string_view name, qsizetype headerLine)
{
    if (!isAscii(name))
        name = keepName(caseFolded(name));
    const auto sectionNameOf = [this](qsizetype s) { return sectionName(s); };
    if (mSectionIndex.find(name, sectionNameOf) >= 0)
        return -1; // only the first section of a name is searched
    const auto index = static_cast<qsizetype>(mSections.size());
    Section &section = mSections.emplace_back();
    section.name = name;
    section.headerLine = headerLine;
    section.lastContentLine = headerLine;
    mSectionIndex.insertIfAbsent(name, index, sectionNameOf);
    return index;
}

IniDocument IniDocument::parse(QByteArray bytes)
{
    IniDocument doc;
    doc.mBytes = std::move(bytes);
    const QByteArray &b = doc.mBytes;
    doc.mLines.reserve(static_cast<std::size_t>(b.size() / 32 + 1));
    qsizetype current = -1; // the section lines belong to; -1 outside one or in a repeated one
    for (LineSplitter lines(b); !lines.atEnd();) {
        Line line;
        lines.next(line.start, line.length, line.endingLength);
        const auto lineIndex = static_cast<qsizetype>(doc.mLines.size());
        const LineText text = classifyLine(b, line.start, line.length);
        if (text.kind == LineText::Kind::SectionHeader) {
            current = doc.openSection(viewOf(b, text.nameStart, text.nameLength), lineIndex);
        } else if (text.kind == LineText::Kind::Key) {
            line.keyStart = static_cast<qint32>(text.nameStart - line.start);
            line.keyLength = static_cast<qint32>(text.nameLength);
            line.valueStart = static_cast<qint32>(text.valueStart - line.start);
            line.valueLength = static_cast<qint32>(text.valueLength);
            if (current >= 0) {
                line.section = static_cast<qint32>(current);
                ++doc.mSections[static_cast<std::size_t>(current)].keyCount;
            }
        }
        if (current >= 0 && text.hasContent)
            doc.mSections[static_cast<std::size_t>(current)].lastContentLine = lineIndex;
        doc.mLines.push_back(line);
    }
    return doc;
}

// The keys are indexed once their number is known, so the index never grows.
