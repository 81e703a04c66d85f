#include "store/IniDocument.h"

#include "store/TextCodec.h"

#include <QByteArrayView>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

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

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

bool isEnclosedInQuotes(const QString &text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

QString foldName(const QString &name) { return name.toCaseFolded(); }

QString changeIndexKey(const QString &section, const QString &key)
{
    return foldName(section) + QChar(u'\n') + foldName(key);
}

} // namespace

void IniChanges::set(const QString &section, const QString &key, const QString &value)
{
    const QString index = changeIndexKey(section, key);
    if (const auto it = mIndex.constFind(index); it != mIndex.cend()) {
        mChanges[*it].value = value;
        return;
    }
    mIndex.insert(index, mChanges.size());
    mChanges.push_back({section, key, value});
}

void IniChanges::remove(const QString &section, const QString &key)
{
    const QString index = changeIndexKey(section, key);
    if (const auto it = mIndex.constFind(index); it != mIndex.cend()) {
        mChanges[*it].value.reset();
        return;
    }
    mIndex.insert(index, mChanges.size());
    mChanges.push_back({section, key, std::nullopt});
}

std::optional<std::optional<QString>> IniChanges::lookup(const QString &section,
                                                         const QString &key) const
{
    const auto it = mIndex.constFind(changeIndexKey(section, key));
    if (it == mIndex.cend())
        return std::nullopt;
    return mChanges[*it].value;
}

void IniChanges::clear()
{
    mChanges.clear();
    mIndex.clear();
}

IniDocument IniDocument::parse(QByteArray bytes)
{
    IniDocument doc;
    doc.mBytes = std::move(bytes);
    const QByteArray &b = doc.mBytes;
    const qsizetype size = b.size();

    Section *current = nullptr; // null outside a section, or in a repeated section
    qsizetype pos = 0;
    while (pos < size) {
        Line line;
        line.start = pos;
        qsizetype end = pos;
        while (end < size && b[end] != '\n' && b[end] != '\r')
            ++end;
        line.length = end - pos;
        if (end < size)
            line.endingLength = (b[end] == '\r' && end + 1 < size && b[end + 1] == '\n') ? 2 : 1;
        pos = end + line.endingLength;

        qsizetype textStart = line.start;
        qsizetype textLength = line.length;
        if (textStart == 0 && QByteArrayView(b).startsWith("\xEF\xBB\xBF")) {
            textStart += 3; // a byte-order mark is no part of the first line's text
            textLength = qMax<qsizetype>(0, textLength - 3);
        }
        const qsizetype lineIndex = static_cast<qsizetype>(doc.mLines.size());

        qsizetype trimmedStart = textStart;
        qsizetype trimmedLength = textLength;
        trimRange(b, trimmedStart, trimmedLength);

        if (textLength > 0 && b[textStart] == ';') {
            // comment
        } else if (trimmedLength > 0 && b[trimmedStart] == '[') {
            qsizetype nameStart = trimmedStart + 1;
            qsizetype nameLength = trimmedLength - 1;
            const qsizetype close = b.indexOf(']', nameStart);
            if (close >= 0 && close < trimmedStart + trimmedLength)
                nameLength = close - nameStart;
            trimRange(b, nameStart, nameLength);
            const QString name =
                foldName(decodeProfileText(QByteArrayView(b).sliced(nameStart, nameLength)));
            if (doc.mSections.contains(name)) {
                current = nullptr; // only the first section of a name is searched
            } else {
                current = &doc.mSections[name];
                current->lastContentLine = lineIndex;
            }
        } else if (const qsizetype eq = b.indexOf('=', textStart);
                   eq >= 0 && eq < textStart + textLength) {
            line.keyStart = textStart;
            line.keyLength = eq - textStart;
            trimRange(b, line.keyStart, line.keyLength);
            line.valueStart = eq + 1;
            line.valueLength = textStart + textLength - line.valueStart;
            trimRange(b, line.valueStart, line.valueLength);
            if (current) {
                const QString key = foldName(
                    decodeProfileText(QByteArrayView(b).sliced(line.keyStart, line.keyLength)));
                if (!current->keys.contains(key))
                    current->keys.insert(key, lineIndex);
            }
        }
        if (current && trimmedLength > 0)
            current->lastContentLine = lineIndex;
        doc.mLines.push_back(line);
    }
    return doc;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const auto s = mSections.constFind(foldName(section));
    if (s == mSections.cend())
        return std::nullopt;
    const auto k = s->keys.constFind(foldName(key));
    if (k == s->keys.cend())
        return std::nullopt;
    const Line &line = mLines[*k];
    QString text = decodeProfileText(QByteArrayView(mBytes).sliced(line.valueStart, line.valueLength));
    if (isEnclosedInQuotes(text))
        text = text.sliced(1, text.size() - 2);
    return text;
}

QByteArray IniDocument::encodeValue(const QString &text)
{
    // A line break cannot stand inside a value; it would end the line.
    QString value = text;
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    const bool needsQuotes = (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back())))
        || isEnclosedInQuotes(value);
    QByteArray out = value.toUtf8();
    if (needsQuotes) {
        out.prepend('"');
        out.append('"');
    }
    return out;
}

QByteArray IniDocument::lineEnding() const
{
    for (const Line &line : mLines)
        if (line.endingLength > 0)
            return mBytes.sliced(line.start + line.length, line.endingLength);
    return QByteArrayLiteral("\n");
}

QByteArray IniDocument::bytesWith(const IniChanges &changes) const
{
    if (changes.isEmpty())
        return mBytes;
    const QByteArray eol = lineEnding();

    // Which line each change lands on, and which new keys go after which line.
    QHash<qsizetype, std::size_t> changeAtLine;
    QHash<qsizetype, std::vector<std::size_t>> newKeysAfterLine;
    std::vector<std::size_t> newSections; // first change of each missing section, in order
    QHash<QString, std::vector<std::size_t>> keysOfNewSection;
    for (std::size_t i = 0; i < changes.mChanges.size(); ++i) {
        const auto &change = changes.mChanges[i];
        const QString sectionName = foldName(change.section);
        const auto s = mSections.constFind(sectionName);
        if (s != mSections.cend()) {
            const auto k = s->keys.constFind(foldName(change.key));
            if (k != s->keys.cend())
                changeAtLine.insert(*k, i);
            else if (change.value)
                newKeysAfterLine[s->lastContentLine].push_back(i);
        } else if (change.value) {
            auto &keys = keysOfNewSection[sectionName];
            if (keys.empty())
                newSections.push_back(i);
            keys.push_back(i);
        }
    }

    auto keyLine = [&](const QByteArray &keyText, std::size_t i) {
        return keyText + '=' + encodeValue(*changes.mChanges[i].value);
    };

    QByteArray out;
    out.reserve(mBytes.size() + mBytes.size() / 8 + 64);
    bool atLineStart = true;
    for (qsizetype n = 0; n < static_cast<qsizetype>(mLines.size()); ++n) {
        const Line &line = mLines[n];
        const qsizetype whole = line.length + line.endingLength;
        if (const auto c = changeAtLine.constFind(n); c != changeAtLine.cend()) {
            if (changes.mChanges[*c].value) {
                // Keep the key as the file spells it, and anything before it (a BOM).
                out += QByteArrayView(mBytes).sliced(line.start, line.keyStart + line.keyLength - line.start);
                out += '=';
                out += encodeValue(*changes.mChanges[*c].value);
                out += line.endingLength ? mBytes.sliced(line.start + line.length, line.endingLength) : QByteArray();
                atLineStart = line.endingLength > 0;
            }
        } else {
            out += QByteArrayView(mBytes).sliced(line.start, whole);
            atLineStart = line.endingLength > 0;
        }
        if (const auto added = newKeysAfterLine.constFind(n); added != newKeysAfterLine.cend()) {
            for (const std::size_t i : *added) {
                if (!atLineStart)
                    out += eol;
                out += keyLine(changes.mChanges[i].key.toUtf8(), i);
                out += eol;
                atLineStart = true;
            }
        }
    }
    for (const std::size_t first : newSections) {
        if (!atLineStart)
            out += eol;
        out += '[' + changes.mChanges[first].section.toUtf8() + ']' + eol;
        for (const std::size_t i : keysOfNewSection[foldName(changes.mChanges[first].section)])
            out += keyLine(changes.mChanges[i].key.toUtf8(), i) + eol;
        atLineStart = true;
    }
    return out;
}
