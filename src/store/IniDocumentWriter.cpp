// Writing an IniDocument back: unchanged runs of the file copied as they were, changed
// lines and new keys written where they belong.
#include "store/IniDocument.h"

#include "store/AsciiText.h"
#include "store/IniText.h"
#include "store/TextCodec.h"

#include <cstring>

using namespace iniText;

// Most that value can take once written: three bytes for each UTF-16 unit, and quotes.
qsizetype IniDocument::encodedSizeBound(QStringView value) { return 3 * value.size() + 2; }

char *IniDocument::writeValue(char *out, QStringView value)
{
    // A line break cannot stand inside a value; it would end the line. It becomes a
    // blank, which the quotes below then keep, as any blank at either end.
    const auto blankOrBreak = [](QChar c) { return isBlank(c) || c == u'\r' || c == u'\n'; };
    const bool needsQuotes =
        !value.isEmpty() && (blankOrBreak(value.front()) || blankOrBreak(value.back()) ||
                             (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()));
    if (needsQuotes)
        *out++ = '"';
    char *const start = out;
    if (writeAscii(out, value)) {
        out += value.size();
    } else {
        QByteArray utf8 = value.toUtf8();
        utf8.replace('\r', ' ').replace('\n', ' '); // never part of a longer UTF-8 sequence
        std::memcpy(start, utf8.constData(), std::size_t(utf8.size()));
        out = start + utf8.size();
    }
    if (needsQuotes)
        *out++ = '"';
    return out;
}

QByteArray IniDocument::lineEnding() const
{
    for (const Line &line : mLines)
        if (line.endingLength > 0)
            return mBytes.sliced(line.start + line.length, line.endingLength);
    return QByteArrayLiteral("\n");
}

// Writes through a cursor into a buffer sized for anything that can come, so that a
// save of thousands of keys spends nothing on growing it.
class IniDocument::Writer {
public:
    Writer(const IniDocument &doc, QByteArray eol)
        : mDoc(doc), mEol(std::move(eol)), mBuffer(doc.serializedSizeBound(mEol.size()), Qt::Uninitialized),
          mOut(mBuffer.data())
    {
    }

    /// Lines that stay are copied in runs, as long as they follow each other.
    void keepLine(const Line &line)
    {
        if (line.start != mRunEnd) {
            flushRun();
            mRunStart = line.start;
        }
        mRunEnd = line.start + line.length + line.endingLength;
        mAtLineStart = line.endingLength > 0;
    }
    /// Keeps the key as the file spells it, and anything before it (a BOM).
    void writeChangedLine(const Line &line, QStringView value)
    {
        flushRun();
        put(mDoc.mBytes.constData() + line.start, line.keyStart + line.keyLength);
        *mOut++ = '=';
        mOut = writeValue(mOut, value);
        put(mDoc.mBytes.constData() + line.start + line.length, line.endingLength);
        mAtLineStart = line.endingLength > 0;
    }
    void appendNewKeys(const Section &section)
    {
        flushRun();
        for (const qsizetype k : section.newKeys) {
            const NewKey &added = mDoc.mNewKeys[static_cast<std::size_t>(k)];
            if (added.removed)
                continue;
            endLine();
            put(added.name.data(), qsizetype(added.name.size()));
            *mOut++ = '=';
            mOut = writeValue(mOut, added.value);
            putEol();
        }
    }
    void appendNewSection(const Section &section)
    {
        flushRun();
        endLine();
        *mOut++ = '[';
        put(section.spelling.data(), qsizetype(section.spelling.size()));
        *mOut++ = ']';
        putEol();
        appendNewKeys(section);
    }
    void flushRun()
    {
        put(mDoc.mBytes.constData() + mRunStart, mRunEnd - mRunStart);
        mRunStart = mRunEnd = 0;
    }
    QByteArray finish() &&
    {
        flushRun();
        mBuffer.truncate(mOut - mBuffer.constData());
        return std::move(mBuffer);
    }

private:
    void put(const char *bytes, qsizetype length)
    {
        std::memcpy(mOut, bytes, std::size_t(length));
        mOut += length;
    }
    void putEol()
    {
        put(mEol.constData(), mEol.size());
        mAtLineStart = true;
    }
    // A last line without an ending gets one before anything is added after it.
    void endLine()
    {
        if (!mAtLineStart)
            putEol();
    }

    const IniDocument &mDoc;
    const QByteArray mEol;
    QByteArray mBuffer;
    char *mOut;
    qsizetype mRunStart = 0;
    qsizetype mRunEnd = 0;
    bool mAtLineStart = true;
};

qsizetype IniDocument::serializedSizeBound(qsizetype eolSize) const
{
    qsizetype bound = mBytes.size();
    for (std::size_t n = 0; n < mLines.size(); ++n)
        if (mLines[n].state == LineState::Changed)
            bound += encodedSizeBound(mNewValues[n]);
    for (const NewKey &added : mNewKeys)
        bound += qsizetype(added.name.size()) + 1 + encodedSizeBound(added.value) + 2 * eolSize;
    for (const Section &section : mSections)
        bound += qsizetype(section.spelling.size()) + 2 + 2 * eolSize;
    return bound;
}

QByteArray IniDocument::serialize() const
{
    if (!mChanged)
        return mBytes;
    // Which section's new keys go after which line.
    std::vector<qsizetype> newKeysAfter(mLines.size(), -1);
    for (std::size_t s = 0; s < mSections.size(); ++s)
        if (mSections[s].headerLine >= 0 && !mSections[s].newKeys.empty())
            newKeysAfter[static_cast<std::size_t>(mSections[s].lastContentLine)] = static_cast<qsizetype>(s);

    Writer writer(*this, lineEnding());
    for (std::size_t n = 0; n < mLines.size(); ++n) {
        const Line &line = mLines[n];
        if (line.state == LineState::Original)
            writer.keepLine(line);
        else if (line.state == LineState::Changed)
            writer.writeChangedLine(line, mNewValues[n]);
        else
            writer.flushRun(); // a removed line goes
        if (newKeysAfter[n] >= 0)
            writer.appendNewKeys(mSections[static_cast<std::size_t>(newKeysAfter[n])]);
    }
    for (const Section &section : mSections) {
        const bool anyKey =
            std::any_of(section.newKeys.cbegin(), section.newKeys.cend(),
                        [this](qsizetype k) { return !mNewKeys[static_cast<std::size_t>(k)].removed; });
        if (section.headerLine < 0 && anyKey)
            writer.appendNewSection(section);
    }
    return std::move(writer).finish();
}
