#include "store/IniDocument.h"

#include "store/TextCodec.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Writes an ASCII value as its bytes, line breaks as blanks; false (and something
// written) when it holds anything else. A save writes every value of a long list,
// so this goes 16 characters at a time.
bool writeAscii(char *out, QStringView value)
{
    const char16_t *in = value.utf16();
    const qsizetype size = value.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i blank = _mm_set1_epi8(' ');
    for (; i + 16 <= size; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i + 8));
        const __m128i outside = _mm_and_si128(_mm_or_si128(low, high), nonAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) != 0xFFFF)
            return false;
        const __m128i bytes = _mm_packus_epi16(low, high);
        const __m128i isBreak = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
        const __m128i written = _mm_or_si128(_mm_andnot_si128(isBreak, bytes), _mm_and_si128(isBreak, blank));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), written);
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = in[i];
        if (c >= 0x80)
            return false;
        out[i] = (c == u'\r' || c == u'\n') ? ' ' : char(c);
    }
    return true;
}

// Whether raw, text as the file holds it, is ASCII and reads as exactly text. A save
// asks this of every value of a long list, so it goes 8 characters at a time.
bool isSameAscii(std::string_view raw, QStringView text)
{
    const qsizetype size = text.size();
    if (qsizetype(raw.size()) != size)
        return false;
    const char16_t *units = text.utf16();
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.data());
    qsizetype i = 0;
    char16_t differs = 0, seen = 0;
#if defined(__SSE2__)
    __m128i differsWide = _mm_setzero_si128(), seenWide = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i wanted = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i held = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(bytes + i)),
                                               _mm_setzero_si128());
        differsWide = _mm_or_si128(differsWide, _mm_xor_si128(wanted, held));
        seenWide = _mm_or_si128(seenWide, wanted);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(differsWide, _mm_setzero_si128())) != 0xFFFF)
        return false;
    const __m128i outside = _mm_and_si128(seenWide, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    for (; i < size; ++i) {
        differs |= char16_t(units[i] ^ bytes[i]);
        seen |= units[i];
    }
    return differs == 0 && (seen & 0xFF80) == 0;
}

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

// Setting bit 5 of every byte maps 'A'..'Z' onto 'a'..'z' (and some other bytes onto
// each other), so names equal but for ASCII case hash alike.
std::size_t IniDocument::NameHash::operator()(std::string_view name) const
{
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        hash = (hash ^ (word | 0x2020202020202020ull)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    for (std::size_t shift = 0; i < name.size(); ++i, shift += 8)
        tail |= std::uint64_t(static_cast<unsigned char>(name[i]) | 0x20u) << shift;
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

bool IniDocument::NameEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    if (a == b) // names are mostly spelled alike
        return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

template <typename NameOf>
qsizetype IniDocument::NameIndex::find(std::string_view name, const NameOf &nameOf) const
{
    if (mSlots.empty())
        return -1;
    const auto hash = static_cast<quint32>(NameHash()(name));
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = mSlots[i];
        if (slot.target == kFree)
            return -1;
        if (slot.hash == hash && NameEqual()(nameOf(slot.target), name))
            return slot.target;
    }
}

void IniDocument::NameIndex::reserve(std::size_t count)
{
    std::size_t size = 16;
    while (size < count * 2)
        size *= 2;
    if (size <= mSlots.size())
        return;
    std::vector<Slot> old(size);
    old.swap(mSlots);
    mCount = 0;
    for (const Slot &slot : old)
        if (slot.target != kFree)
            place(slot);
}

void IniDocument::NameIndex::place(const Slot &slot)
{
    const std::size_t mask = mSlots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (mSlots[i].target != kFree)
        i = (i + 1) & mask;
    mSlots[i] = slot;
    ++mCount;
}

template <typename NameOf>
bool IniDocument::NameIndex::insertIfAbsent(std::string_view name, qsizetype target, const NameOf &nameOf,
                                            qsizetype *existing)
{
    if ((mCount + 1) * 2 > mSlots.size())
        reserve(mCount + 1);
    const auto hash = static_cast<quint32>(NameHash()(name));
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = mSlots[i];
        if (slot.target == kFree) {
            slot = {hash, static_cast<qint32>(target)};
            ++mCount;
            return true;
        }
        if (slot.hash == hash && NameEqual()(nameOf(slot.target), name)) {
            if (existing)
                *existing = slot.target;
            return false; // the first of a name wins
        }
    }
}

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

IniDocument IniDocument::parse(QByteArray bytes)
{
    IniDocument doc;
    doc.mBytes = std::move(bytes);
    const QByteArray &b = doc.mBytes;
    const qsizetype size = b.size();
    doc.mLines.reserve(static_cast<std::size_t>(size / 32 + 1));

    qsizetype current = -1; // the section lines belong to; -1 outside one or in a repeated one
    const char *const data = b.constData();
    qsizetype pos = 0;
    // Where the next CR is, so that files without any (most) are not searched for one per line.
    const auto nextCrFrom = [&](qsizetype from) {
        const auto *cr = static_cast<const char *>(std::memchr(data + from, '\r', std::size_t(size - from)));
        return cr ? cr - data : size;
    };
    qsizetype crAt = nextCrFrom(0);
    while (pos < size) {
        Line line;
        line.start = pos;
        // Lines end at LF, CR LF or a lone CR.
        const auto *lf = static_cast<const char *>(std::memchr(data + pos, '\n', std::size_t(size - pos)));
        const qsizetype lfAt = lf ? lf - data : size;
        if (crAt < pos)
            crAt = nextCrFrom(pos);
        const bool endsAtCr = crAt < lfAt;
        const qsizetype end = endsAtCr ? crAt : lfAt;
        line.length = static_cast<qint32>(end - pos);
        if (end < size)
            line.endingLength = (endsAtCr && lf && end + 1 == lfAt) ? 2 : 1;
        pos = end + line.endingLength;

        qsizetype textStart = line.start;
        qsizetype textLength = line.length;
        if (textStart == 0 && QByteArrayView(b).startsWith("\xEF\xBB\xBF")) {
            textStart += 3; // a byte-order mark is no part of the first line's text
            textLength = qMax<qsizetype>(0, textLength - 3);
        }
        const auto lineIndex = static_cast<qsizetype>(doc.mLines.size());
        qsizetype trimmedStart = textStart;
        qsizetype trimmedLength = textLength;
        trimRange(b, trimmedStart, trimmedLength);

        if (textLength > 0 && b[textStart] == ';') {
            // a comment
        } else if (trimmedLength > 0 && b[trimmedStart] == '[') {
            qsizetype nameStart = trimmedStart + 1;
            qsizetype nameLength = trimmedLength - 1;
            if (const void *close = std::memchr(data + nameStart, ']', std::size_t(nameLength)))
                nameLength = static_cast<const char *>(close) - (data + nameStart);
            trimRange(b, nameStart, nameLength);
            std::string_view name = viewOf(b, nameStart, nameLength);
            if (!isAscii(name))
                name = doc.keepName(caseFolded(name));
            const auto sectionName = [&doc](qsizetype s) { return doc.sectionName(s); };
            if (doc.mSectionIndex.find(name, sectionName) >= 0) {
                current = -1; // only the first section of a name is searched
            } else {
                current = static_cast<qsizetype>(doc.mSections.size());
                Section &section = doc.mSections.emplace_back();
                section.name = name;
                section.headerLine = lineIndex;
                section.lastContentLine = lineIndex;
                doc.mSectionIndex.insertIfAbsent(name, current, sectionName);
            }
        } else if (const void *equals = std::memchr(data + textStart, '=', std::size_t(textLength))) {
            const qsizetype eq = static_cast<const char *>(equals) - data;
            qsizetype keyStart = textStart;
            qsizetype keyLength = eq - textStart;
            trimRange(b, keyStart, keyLength);
            qsizetype valueStart = eq + 1;
            qsizetype valueLength = textStart + textLength - valueStart;
            trimRange(b, valueStart, valueLength);
            line.keyStart = static_cast<qint32>(keyStart - line.start);
            line.keyLength = static_cast<qint32>(keyLength);
            line.valueStart = static_cast<qint32>(valueStart - line.start);
            line.valueLength = static_cast<qint32>(valueLength);
            if (current >= 0) {
                line.section = static_cast<qint32>(current);
                ++doc.mSections[current].keyCount;
            }
        }
        if (current >= 0 && trimmedLength > 0)
            doc.mSections[current].lastContentLine = lineIndex;
        doc.mLines.push_back(line);
    }

    // The keys are indexed once their number is known, so the index never grows.
    for (Section &section : doc.mSections)
        section.keys.reserve(section.keyCount);
    const auto keyName = [&doc](qsizetype target) { return doc.keyName(target); };
    for (std::size_t n = 0; n < doc.mLines.size(); ++n) {
        Line &line = doc.mLines[n];
        if (line.section < 0)
            continue;
        std::string_view key = viewOf(b, line.start + line.keyStart, line.keyLength);
        if (!isAscii(key)) {
            key = doc.keepName(caseFolded(key));
            doc.mFoldedKeyNames.insert(qsizetype(n), key);
        }
        qsizetype first = -1;
        line.firstOfName = doc.mSections[static_cast<std::size_t>(line.section)].keys.insertIfAbsent(
            key, qsizetype(n), keyName, &first);
        if (!line.firstOfName)
            doc.mLaterDuplicates[first].append(qsizetype(n)); // deleting the key deletes these too
    }
    return doc;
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

qsizetype IniDocument::findKey(qsizetype section, QStringView key, NameBuffer &storage) const
{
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
    QString text =
        decodeProfileText(QByteArrayView(mBytes).sliced(line.start + line.valueStart, line.valueLength));
    if (isEnclosedInQuotes(text))
        text = text.sliced(1, text.size() - 2);
    return text;
}

void IniDocument::set(const QString &section, QStringView key, const QString &value)
{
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

QByteArray IniDocument::serialize() const
{
    if (!mChanged)
        return mBytes;
    const QByteArray eol = lineEnding();
    // Which section's new keys go after which line.
    std::vector<qsizetype> newKeysAfter(mLines.size(), -1);
    for (std::size_t s = 0; s < mSections.size(); ++s)
        if (mSections[s].headerLine >= 0 && !mSections[s].newKeys.empty())
            newKeysAfter[static_cast<std::size_t>(mSections[s].lastContentLine)] = static_cast<qsizetype>(s);

    // Written through a cursor into a buffer large enough for anything that can come,
    // then cut to size: a save of thousands of keys spends nothing on growing it.
    qsizetype bound = mBytes.size();
    for (std::size_t n = 0; n < mLines.size(); ++n)
        if (mLines[n].state == LineState::Changed)
            bound += encodedSizeBound(mNewValues[n]);
    for (const NewKey &added : mNewKeys)
        bound += qsizetype(added.name.size()) + 1 + encodedSizeBound(added.value) + 2 * eol.size();
    for (const Section &section : mSections)
        bound += qsizetype(section.spelling.size()) + 2 + 2 * eol.size();
    QByteArray buffer(bound, Qt::Uninitialized);
    char *out = buffer.data();
    const auto put = [&out](const char *bytes, qsizetype length) {
        std::memcpy(out, bytes, std::size_t(length));
        out += length;
    };
    const char *const original = mBytes.constData();

    bool atLineStart = true;
    auto appendNewKeys = [&](const Section &section) {
        for (const qsizetype k : section.newKeys) {
            const NewKey &added = mNewKeys[static_cast<std::size_t>(k)];
            if (added.removed)
                continue;
            if (!atLineStart)
                put(eol.constData(), eol.size());
            put(added.name.data(), qsizetype(added.name.size()));
            *out++ = '=';
            out = writeValue(out, added.value);
            put(eol.constData(), eol.size());
            atLineStart = true;
        }
    };

    // Lines that stay are copied in runs, as long as they follow each other.
    qsizetype runStart = 0, runEnd = 0;
    const auto flushRun = [&] {
        put(original + runStart, runEnd - runStart);
        runStart = runEnd = 0;
    };
    for (std::size_t n = 0; n < mLines.size(); ++n) {
        const Line &line = mLines[n];
        if (line.state == LineState::Original) {
            if (line.start != runEnd) {
                flushRun();
                runStart = line.start;
            }
            runEnd = line.start + line.length + line.endingLength;
            atLineStart = line.endingLength > 0;
        } else {
            flushRun();
        }
        if (line.state == LineState::Removed) {
            // the line goes
        } else if (line.state == LineState::Changed) {
            // Keep the key as the file spells it, and anything before it (a BOM).
            put(original + line.start, line.keyStart + line.keyLength);
            *out++ = '=';
            out = writeValue(out, mNewValues[n]);
            put(original + line.start + line.length, line.endingLength);
            atLineStart = line.endingLength > 0;
        }
        if (newKeysAfter[n] >= 0) {
            flushRun();
            appendNewKeys(mSections[static_cast<std::size_t>(newKeysAfter[n])]);
        }
    }
    flushRun();
    for (const Section &section : mSections) {
        if (section.headerLine >= 0)
            continue;
        bool any = false;
        for (const qsizetype k : section.newKeys)
            any = any || !mNewKeys[static_cast<std::size_t>(k)].removed;
        if (!any)
            continue;
        if (!atLineStart)
            put(eol.constData(), eol.size());
        *out++ = '[';
        put(section.spelling.data(), qsizetype(section.spelling.size()));
        *out++ = ']';
        put(eol.constData(), eol.size());
        atLineStart = true;
        appendNewKeys(section);
    }
    buffer.truncate(out - buffer.constData());
    return buffer;
}
