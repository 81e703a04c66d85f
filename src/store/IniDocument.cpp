#include "store/IniDocument.h"

#include "store/TextCodec.h"

#include "store/AsciiText.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool isAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Trims blanks from both ends of [start, start + length) in bytes.
void trimRange(const QByteArray &bytes, qsizetype &start, qsizetype &length)
{
    while (length > 0 && isBlank(bytes[start])) {
        ++start;
        --length;
    }
    while (length > 0 && isBlank(bytes[start + length - 1]))
        --length;
}

bool isEnclosedInQuotes(const QString &text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

std::string_view viewOf(const QByteArray &bytes, qsizetype start, qsizetype length)
{
    return {bytes.constData() + start, static_cast<std::size_t>(length)};
}

QByteArray caseFolded(std::string_view name)
{
    return decodeProfileText(QByteArrayView(name.data(), qsizetype(name.size()))).toCaseFolded().toUtf8();
}

// A key's index entry: a line of the file (>= 0), or a key this document adds.
qsizetype newKeyTarget(qsizetype newKey) { return -newKey - 2; }
std::size_t newKeyOf(qsizetype target) { return static_cast<std::size_t>(-target - 2); }

// Whether raw, a name as the file spells it, is key but for the case of ASCII letters.
bool equalAsAscii(std::string_view raw, QStringView key)
{
    if (raw.size() != std::size_t(key.size()))
        return false;
    const char16_t *units = key.utf16();
    std::size_t i = 0;
    // Nearly always spelled alike: that is quick to see.
    while (i < raw.size() && static_cast<unsigned char>(raw[i]) < 0x80 &&
           units[i] == static_cast<unsigned char>(raw[i]))
        ++i;
    for (; i < raw.size(); ++i) {
        const char16_t c = units[i];
        if (c >= 0x80 || asciiLower(raw[i]) != asciiLower(char(c)))
            return false;
    }
    return true;
}

} // namespace

std::string_view IniDocument::sectionName(qsizetype section) const
{
    return mSections[static_cast<std::size_t>(section)].name;
}

std::string_view IniDocument::keyName(qsizetype target) const
{
    if (target < -1)
        return mNewKeys[newKeyOf(target)].folded;
    const Line &line = mLines[static_cast<std::size_t>(target)];
    const std::string_view raw = viewOf(mBytes, line.start + line.keyStart, line.keyLength);
    return isAscii(raw) ? raw : mFoldedKeyNames.value(target);
}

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
void IniDocument::indexKeys()
{
    if (mKeysIndexed)
        return;
    mKeysIndexed = true;
    for (Section &section : mSections)
        section.keys.reserve(section.keyCount);
    const auto keyNameOf = [this](qsizetype target) { return keyName(target); };
    for (std::size_t n = 0; n < mLines.size(); ++n) {
        Line &line = mLines[n];
        if (line.section < 0)
            continue;
        std::string_view key = viewOf(mBytes, line.start + line.keyStart, line.keyLength);
        if (!isAscii(key)) {
            key = keepName(caseFolded(key));
            mFoldedKeyNames.insert(qsizetype(n), key);
        }
        qsizetype first = -1;
        line.firstOfName = mSections[static_cast<std::size_t>(line.section)].keys.insertIfAbsent(
            key, qsizetype(n), keyNameOf, &first);
        if (!line.firstOfName)
            mLaterDuplicates[first].append(qsizetype(n)); // deleting the key deletes these too
    }
}

// The bytes a name is looked up by: as it is when ASCII, case-folded otherwise.
std::string_view IniDocument::lookupName(QStringView name, NameBuffer &storage)
{
    const qsizetype size = name.size();
    char *out = size <= qsizetype(sizeof storage.small) ? storage.small : nullptr;
    if (out) {
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = name.utf16()[i];
            if (c >= 0x80) {
                out = nullptr;
                break;
            }
            out[i] = char(c);
        }
    }
    if (out)
        return {out, static_cast<std::size_t>(size)};
    storage.large = name.toString().toCaseFolded().toUtf8(); // ASCII stays as it is
    return {storage.large.constData(), static_cast<std::size_t>(storage.large.size())};
}

std::string_view IniDocument::keepName(QByteArray name)
{
    const QByteArray &kept = mOwnedNames.emplace_back(std::move(name));
    return {kept.constData(), static_cast<std::size_t>(kept.size())};
}

std::string_view IniDocument::ownName(QStringView name)
{
    NameBuffer folded;
    const std::string_view view = lookupName(name, folded);
    return keepName(QByteArray(view.data(), qsizetype(view.size())));
}

const IniDocument::Section *IniDocument::findSection(const QString &name, NameBuffer &storage) const
{
    // A caller names the same section over and over, mostly with the same string.
    if (mLastSectionIndex < 0 || (!name.isSharedWith(mLastSectionName) && name != mLastSectionName)) {
        const qsizetype index =
            mSectionIndex.find(lookupName(name, storage), [this](qsizetype s) { return sectionName(s); });
        if (index < 0)
            return nullptr;
        mLastSectionIndex = index;
        mLastSectionName = name;
    }
    return &mSections[static_cast<std::size_t>(mLastSectionIndex)];
}

qsizetype IniDocument::scanForKey(qsizetype section, QStringView key) const
{
    NameBuffer storage;
    const std::string_view name = lookupName(key, storage);
    const Section &s = mSections[static_cast<std::size_t>(section)];
    for (auto n = static_cast<std::size_t>(s.headerLine + 1); n < mLines.size(); ++n) {
        const Line &line = mLines[n];
        if (line.section != section)
            continue;
        const std::string_view raw = viewOf(mBytes, line.start + line.keyStart, line.keyLength);
        const QByteArray folded = isAscii(raw) ? QByteArray() : caseFolded(raw);
        if (IniNameIndex::equal(folded.isNull() ? raw : std::string_view(folded.constData(), folded.size()),
                                name))
            return qsizetype(n);
    }
    return -1;
}

qsizetype IniDocument::findKey(qsizetype section, QStringView key, NameBuffer &storage) const
{
    if (!mKeysIndexed) {
        if (++mUnindexedLookups <= kLookupsBeforeIndex)
            return scanForKey(section, key);
        // Building the index changes no value: a cache of what the lines say.
        const_cast<IniDocument *>(this)->indexKeys();
    }
    if (mNextLineHint < static_cast<qsizetype>(mLines.size())) {
        const Line &next = mLines[static_cast<std::size_t>(mNextLineHint)];
        // The raw key equal to the name, ASCII case aside, is that name; a key that is
        // only equal once folded is left to the index.
        if (next.firstOfName && next.section == section &&
            equalAsAscii(viewOf(mBytes, next.start + next.keyStart, next.keyLength), key))
            return mNextLineHint++;
    }
    const qsizetype target = mSections[static_cast<std::size_t>(section)].keys.find(
        lookupName(key, storage), [this](qsizetype t) { return keyName(t); });
    if (target >= 0)
        mNextLineHint = target + 1;
    return target;
}

IniDocument::Section *IniDocument::findSection(const QString &name, NameBuffer &storage)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name, storage));
}

std::optional<QString> IniDocument::value(const QString &section, QStringView key) const
{
    NameBuffer storage;
    const Section *s = findSection(section, storage);
    if (!s)
        return std::nullopt;
    const qsizetype target = findKey(s - mSections.data(), key, storage);
    if (target == -1)
        return std::nullopt;
    if (target < 0) {
        const NewKey &added = mNewKeys[newKeyOf(target)];
        return added.removed ? std::nullopt : std::optional<QString>(added.value);
    }
    const Line &line = mLines[static_cast<std::size_t>(target)];
    if (line.state == LineState::Removed)
        return std::nullopt;
    if (line.state == LineState::Changed)
        return mNewValues[static_cast<std::size_t>(target)];
    return originalValue(line);
}

QString IniDocument::originalValue(const Line &line) const
{
    QString text =
        decodeProfileText(QByteArrayView(mBytes).sliced(line.start + line.valueStart, line.valueLength));
    if (isEnclosedInQuotes(text))
        text = text.sliced(1, text.size() - 2);
    return text;
}

namespace {

// N of a name that is prefix followed by N in plain decimal (no sign, no leading
// zero), as the key names written for the numbers are; 0 for any other name or an N
// above maxCount.
int numberAfter(std::string_view name, std::string_view prefix, int maxCount)
{
    if (name.size() <= prefix.size() || name[prefix.size()] == '0')
        return 0;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (asciiLower(name[i]) != asciiLower(prefix[i]))
            return 0;
    int number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        number = number * 10 + (name[i] - '0');
        if (number > maxCount)
            return 0;
    }
    return number;
}

} // namespace

std::vector<QString> IniDocument::numberedValues(const QString &section, std::string_view prefix,
                                                 int maxCount) const
{
    NameBuffer storage;
    const Section *s = findSection(section, storage);
    if (!s)
        return {};
    const auto sectionIndex = static_cast<qint32>(s - mSections.data());
    // Numbers past the count of keys cannot be reached without a gap.
    maxCount =
        int(std::min<std::size_t>(std::size_t(std::max(maxCount, 0)), s->keyCount + s->newKeys.size()));
    const auto slotCount = static_cast<std::size_t>(maxCount);
    std::vector<QString> byNumber(slotCount);
    std::vector<bool> taken(slotCount);
    // The first line of a name is the one value() reads.
    const auto take = [&byNumber, &taken](int number, QString value) {
        const auto at = std::size_t(number - 1);
        if (!taken[at]) {
            taken[at] = true;
            byNumber[at] = std::move(value);
        }
    };
    for (std::size_t n = 0; n < mLines.size(); ++n) {
        const Line &line = mLines[n];
        if (line.section != sectionIndex || line.keyStart < 0)
            continue;
        const std::string_view raw = viewOf(mBytes, line.start + line.keyStart, line.keyLength);
        const QByteArray folded = isAscii(raw) ? QByteArray() : caseFolded(raw);
        const int number = numberAfter(
            folded.isNull() ? raw : std::string_view(folded.constData(), folded.size()), prefix, maxCount);
        if (number == 0)
            continue;
        if (line.state == LineState::Removed)
            take(number, QString()); // gone with all its repeats
        else
            take(number, line.state == LineState::Changed ? mNewValues[n] : originalValue(line));
    }
    for (const qsizetype k : s->newKeys) {
        const NewKey &added = mNewKeys[static_cast<std::size_t>(k)];
        if (const int number = added.removed ? 0 : numberAfter(added.folded, prefix, maxCount))
            take(number, added.value);
    }
    const auto gap =
        std::find_if(byNumber.begin(), byNumber.end(), [](const QString &v) { return v.isEmpty(); });
    byNumber.erase(gap, byNumber.end());
    return byNumber;
}

void IniDocument::set(const QString &section, QStringView key, const QString &value)
{
    indexKeys(); // a change needs every line's place in the index
    mChanged = true;
    NameBuffer storage;
    Section *s = findSection(section, storage);
    if (!s) {
        Section &added = mSections.emplace_back();
        added.spelling = keepName(section.toUtf8());
        added.name = ownName(section);
        mSectionIndex.insertIfAbsent(added.name, static_cast<qsizetype>(mSections.size() - 1),
                                     [this](qsizetype t) { return sectionName(t); });
        s = &added;
    }
    const qsizetype target = findKey(s - mSections.data(), key, storage);
    if (target >= 0) {
        Line &line = mLines[static_cast<std::size_t>(target)];
        // A save of a long list sets most keys as the file has them: such a line stays
        // as it is, and is copied out with its neighbours.
        const std::string_view raw = viewOf(mBytes, line.start + line.valueStart, line.valueLength);
        const bool quoted = raw.size() >= 2 && isQuote(QChar(raw.front())) && raw.back() == raw.front();
        if (!quoted && isSameAscii(raw, value)) {
            if (line.state == LineState::Changed)
                mNewValues[static_cast<std::size_t>(target)] = QString();
            line.state = LineState::Original;
            return;
        }
        if (mNewValues.empty())
            mNewValues.resize(mLines.size());
        line.state = LineState::Changed;
        QString &kept = mNewValues[static_cast<std::size_t>(target)];
        if (!kept.isSharedWith(value))
            kept = value;
    } else if (target < -1) {
        NewKey &added = mNewKeys[newKeyOf(target)];
        added.value = value;
        added.removed = false;
    } else {
        // New keys keep the caller's spelling; the index holds its folded form.
        mNewKeys.push_back({keepName(key.toUtf8()), ownName(key), value, false});
        const auto index = static_cast<qsizetype>(mNewKeys.size() - 1);
        s->keys.insertIfAbsent(mNewKeys.back().folded, newKeyTarget(index),
                               [this](qsizetype t) { return keyName(t); });
        s->newKeys.push_back(index);
    }
}

void IniDocument::remove(const QString &section, QStringView key)
{
    indexKeys();
    NameBuffer storage;
    Section *s = findSection(section, storage);
    if (!s)
        return;
    const qsizetype target = findKey(s - mSections.data(), key, storage);
    if (target >= 0) {
        // A repeat of the key would be found once the first line is gone.
        mLines[static_cast<std::size_t>(target)].state = LineState::Removed;
        for (const qsizetype repeat : mLaterDuplicates.value(target))
            mLines[static_cast<std::size_t>(repeat)].state = LineState::Removed;
        mChanged = true;
    } else if (target < -1) {
        mNewKeys[newKeyOf(target)].removed = true;
        mChanged = true;
    }
}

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
