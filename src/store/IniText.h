#pragma once

// The small text rules the INI engine's reading, lookup and writing share: blanks,
// quotes, ASCII case, and the places of names in the file's bytes.

#include "store/TextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>

namespace iniText {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
inline bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

inline bool isAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Trims blanks from both ends of [start, start + length) in bytes.
inline void trimRange(const QByteArray &bytes, qsizetype &start, qsizetype &length)
{
    while (length > 0 && isBlank(bytes[start])) {
        ++start;
        --length;
    }
    while (length > 0 && isBlank(bytes[start + length - 1]))
        --length;
}

inline bool isEnclosedInQuotes(const QString &text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

inline std::string_view viewOf(const QByteArray &bytes, qsizetype start, qsizetype length)
{
    return {bytes.constData() + start, static_cast<std::size_t>(length)};
}

inline QByteArray caseFolded(std::string_view name)
{
    return decodeProfileText(QByteArrayView(name.data(), qsizetype(name.size()))).toCaseFolded().toUtf8();
}

// A key's index entry: a line of the file (>= 0), or a key this document adds.
inline qsizetype newKeyTarget(qsizetype newKey) { return -newKey - 2; }
inline std::size_t newKeyOf(qsizetype target) { return static_cast<std::size_t>(-target - 2); }

// Whether raw, a name as the file spells it, is key but for the case of ASCII letters.
inline bool equalAsAscii(std::string_view raw, QStringView key)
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

} // namespace iniText
