/*
 * Answers lookups in a parsed INI file and records changes to it, leaving the original bytes as
 * they are. A key is known by one number, its target: a line when 0 or more, an added key when
 * below -1, and -1 when there is none. Lookups go through findSection and then findKey, which
 * scans lines at first and uses an index later; set and remove build that index before anything
 * else, then mark lines or added keys. Even const lookups update shared caches, so threads reading
 * one document at once need a lock around it.
 */
#include "store/IniDocument.h"

#include "store/AsciiText.h"
#include "store/IniText.h"
#include "store/TextCodec.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

using namespace iniText;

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
    // An ASCII key comes back in the case the file has, as comparisons ignore ASCII case. Any
    // other key needs its entry in mFoldedKeyNames, which indexKeys makes; before that the result
    // is empty.
    return isAscii(raw) ? raw : mFoldedKeyNames.value(target);
}

void IniDocument::indexKeys()
{
    if (mKeysIndexed)
        return;
    mKeysIndexed = true;
    for (Section &section : mSections)
        section.keys.reserve(section.keyCount);
    // The index stores targets, not names, and calls this to get the name behind one when it has
    // to compare.
    const auto keyNameOf = [this](qsizetype target) { return keyName(target); };
    for (std::size_t n = 0; n < mLines.size(); ++n) {
        Line &line = mLines[n];
        if (line.section < 0)
            continue;
        std::string_view key = viewOf(mBytes, line.start + line.keyStart, line.keyLength);
        if (!isAscii(key)) {
            key = keepName(caseFolded(key));
            // Entered before the insertion below, because later insertions may compare with this
            // line and ask keyName for its folded form.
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
    // No end mark is stored, so a name of exactly 64 characters still fits. The view returned
    // points into storage, which must outlive it.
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
    // A deque leaves its elements in place when it grows at the end, so views given out earlier
    // stay valid.
    const QByteArray &kept = mOwnedNames.emplace_back(std::move(name));
    return {kept.constData(), static_cast<std::size_t>(kept.size())};
}

std::string_view IniDocument::ownName(QStringView name)
{
    NameBuffer folded;
    const std::string_view view = lookupName(name, folded);
    // Copies the bytes, since the view may point into the local buffer, which ends with this call.
    return keepName(QByteArray(view.data(), qsizetype(view.size())));
}

const IniDocument::Section *IniDocument::findSection(const QString &name, NameBuffer &storage) const
{
    // A caller names the same section over and over, mostly with the same string.
    if (mLastSectionIndex < 0 || (!name.isSharedWith(mLastSectionName) && name != mLastSectionName)) {
        const qsizetype index =
            mSectionIndex.find(lookupName(name, storage), [this](qsizetype s) { return sectionName(s); });
        // A miss leaves the remembered section alone, so it is never recorded that a name is
        // absent, and a section added later is found.
        if (index < 0)
            return nullptr;
        // An index is remembered rather than a pointer, because adding a section can move the
        // whole vector.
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
    // Goes on to the end of the lines, passing over those of other sections, and stops at the
    // first match, so the first of several equal keys wins.
    for (auto n = static_cast<std::size_t>(s.headerLine + 1); n < mLines.size(); ++n) {
        const Line &line = mLines[n];
        if (line.section != section)
            continue;
        const std::string_view raw = viewOf(mBytes, line.start + line.keyStart, line.keyLength);
        // Stays null for an ASCII key, which is then compared straight from the file's bytes
        // without an allocation.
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
        // The count covers all sections together: the first eight lookups scan, the ninth builds
        // the index.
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
    // An added key has no line, so it leaves the hint where it was.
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
        // A removed added key keeps its entry and its target, so it has to be told apart here.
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
    // Only the outer pair goes: a value written as ""a"" reads as "a".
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
    // With the prefix Key, key12 gives 12, while Key, Key0 and Key012 give 0. The length test
    // comes first so that there is a character to look at after the prefix.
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
        // Tested after each digit, so a long run of digits stops early instead of growing: with
        // maxCount 50, 517 ends at 51. A maxCount of 0 turns every number down.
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
    // With three keys in the section and a maxCount of 1000 there are three slots; a key numbered
    // 500 is passed over, since the numbers before it cannot all be there.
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
    // Lines are taken in file order, so the first of several equal keys fills the slot. Neither
    // the index nor the count of unindexed lookups is touched.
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
        // A removed line still takes its slot, with an empty value that ends the list there. When
        // a removed key is set again its first line is Changed while its repeats stay Removed;
        // those come later and find the slot taken.
        if (line.state == LineState::Removed)
            take(number, QString()); // gone with all its repeats
        else
            take(number, line.state == LineState::Changed ? mNewValues[n] : originalValue(line));
    }
    // These cannot compete with a line for a slot, as set adds a key only when no line holds its
    // name.
    for (const qsizetype k : s->newKeys) {
        const NewKey &added = mNewKeys[static_cast<std::size_t>(k)];
        if (const int number = added.removed ? 0 : numberAfter(added.folded, prefix, maxCount))
            take(number, added.value);
    }
    // An empty value counts as a gap too: a, b, empty, d gives a and b.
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
        // This can move the sections, so pointers to them taken earlier are no longer valid; s is
        // set afterwards.
        Section &added = mSections.emplace_back();
        added.spelling = keepName(section.toUtf8());
        added.name = ownName(section);
        // Done once the section is in the vector with its name, because the index reads names back
        // through sectionName.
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
        // A quoted value reads without its quotes, so equal raw bytes would not mean an equal
        // value: setting "x", quotes included, on a line that holds "x" is a change from x.
        const bool quoted = raw.size() >= 2 && isQuote(QChar(raw.front())) && raw.back() == raw.front();
        if (!quoted && isSameAscii(raw, value)) {
            // Drops the replacement from an earlier set, now that the line's own bytes say the
            // same.
            if (line.state == LineState::Changed)
                mNewValues[static_cast<std::size_t>(target)] = QString();
            // Also brings back a line that had been removed.
            line.state = LineState::Original;
            return;
        }
        // Sized for all lines at once, so a line's number is its place here; a document with no
        // changed line pays nothing for it.
        if (mNewValues.empty())
            mNewValues.resize(mLines.size());
        line.state = LineState::Changed;
        QString &kept = mNewValues[static_cast<std::size_t>(target)];
        if (!kept.isSharedWith(value))
            kept = value;
    } else if (target < -1) {
        // Setting a removed added key again revives its old entry, which keeps its place among the
        // section's new keys.
        NewKey &added = mNewKeys[newKeyOf(target)];
        added.value = value;
        added.removed = false;
    } else {
        // New keys keep the caller's spelling; the index holds its folded form.
        mNewKeys.push_back({keepName(key.toUtf8()), ownName(key), value, false});
        const auto index = static_cast<qsizetype>(mNewKeys.size() - 1);
        // The key must be in mNewKeys by now, since the index gets its name through keyName with
        // this target.
        s->keys.insertIfAbsent(mNewKeys.back().folded, newKeyTarget(index),
                               [this](qsizetype t) { return keyName(t); });
        s->newKeys.push_back(index);
    }
}

void IniDocument::remove(const QString &section, QStringView key)
{
    // Needed even for a single removal: the repeats to delete are known only once the keys are
    // indexed.
    indexKeys();
    NameBuffer storage;
    Section *s = findSection(section, storage);
    if (!s)
        return;
    const qsizetype target = findKey(s - mSections.data(), key, storage);
    if (target >= 0) {
        // A repeat of the key would be found once the first line is gone.
        mLines[static_cast<std::size_t>(target)].state = LineState::Removed;
        // A key without repeats gives an empty list here. The repeats stay Removed if the key is
        // set again, so that only its first line comes back.
        for (const qsizetype repeat : mLaterDuplicates.value(target))
            mLines[static_cast<std::size_t>(repeat)].state = LineState::Removed;
        mChanged = true;
    } else if (target < -1) {
        // The entry is marked, not erased: erasing it would shift the entries after it, and the
        // targets held in the index would name the wrong keys.
        mNewKeys[newKeyOf(target)].removed = true;
        mChanged = true;
    }
}
