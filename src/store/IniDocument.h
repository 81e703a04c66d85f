#pragma once

#include "store/IniNameIndex.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <deque>
#include <optional>
#include <string_view>
#include <vector>

/// A private-profile (INI) file held as its original bytes, an index of its lines and
/// the changes made since it was parsed, so that lookups are cheap and writing it out
/// keeps every byte that was not changed.
///
/// Reading follows the old private-profile rules: names match case-insensitively,
/// the first section of a name and the first key in it win, blanks around names and
/// values are ignored, one pair of matching quotes around a value is removed, and a
/// line is a comment only when ';' is its first character.
///
/// Writing mirrors reading: a changed key keeps its place, a new key goes at the end
/// of its section, a new section at the end of the file, a deleted key's line goes.
class IniDocument final {
public:
    static IniDocument parse(QByteArray bytes);

    /// The key's value, or nullopt when the section or the key is missing.
    std::optional<QString> value(const QString &section, QStringView key) const;
    /// The values of the keys prefix1, prefix2, ... of the section, each as value()
    /// reads it, up to the first that is missing or empty and at most maxCount: found
    /// in one pass over the file's lines instead of a lookup per number.
    std::vector<QString> numberedValues(const QString &section, std::string_view prefix, int maxCount) const;
    void set(const QString &section, QStringView key, const QString &value);
    void remove(const QString &section, QStringView key);

    /// The file's bytes with the changes applied.
    QByteArray serialize() const;

private:
    // Names are compared case-insensitively; a name with non-ASCII characters is
    // stored case-folded (in mOwnedNames) so that the same comparison serves it.
    enum class LineState : quint8 { Original, Changed, Removed };
    // Kept small: a settings file of thousands of keys has as many of these. Places
    // within a line are counted from the line's start.
    struct Line {
        qsizetype start = 0;
        qint32 length = 0; // without the line ending
        qint8 endingLength = 0;
        LineState state = LineState::Original;
        qint32 keyStart = -1; // -1: not a key line
        qint32 keyLength = 0;
        qint32 valueStart = 0;
        qint32 valueLength = 0;
        qint32 section = -1;      // the section whose index holds this key, -1: none
        bool firstOfName = false; // the line the index holds for this key, once indexed
    };
    struct NewKey {
        std::string_view name;   // as the caller spelled it, in mOwnedNames
        std::string_view folded; // as looked up
        QString value;
        bool removed = false;
    };
    struct Section {
        std::string_view name;         // as looked up
        std::string_view spelling;     // as written, for a section this document adds
        qsizetype headerLine = -1;     // -1: a section this document adds
        qsizetype lastContentLine = 0; // where new keys go after
        IniNameIndex keys;             // first line of a key (>= 0), or a new key (< -1)
        std::size_t keyCount = 0;      // key lines in the file
        std::vector<qsizetype> newKeys;
    };

    struct LineText; // what a line says, as classifyLine finds it
    static LineText classifyLine(const QByteArray &bytes, qsizetype start, qsizetype length);
    /// The section a header line opens for lookups, or -1 for a repeat of a name.
    qsizetype openSection(std::string_view name, qsizetype headerLine);
    /// Indexes the key lines of every section, once all are known; at most once.
    void indexKeys();
    /// A key's first line in a section not yet indexed, or -1.
    qsizetype scanForKey(qsizetype section, QStringView key) const;
    class Writer;
    /// Where a save's bytes go: what stays, changed lines, new keys, new sections.
    qsizetype serializedSizeBound(qsizetype eolSize) const;

    /// Writes at out the text after "key=" that reads back as exactly value; returns
    /// the end of what it wrote, at most encodedSizeBound(value) bytes.
    static char *writeValue(char *out, QStringView value);
    static qsizetype encodedSizeBound(QStringView value);

    // Where a name is copied to be looked up: short ASCII names, which are nearly
    // all of them, inline; others to the heap.
    struct NameBuffer {
        char small[64];
        QByteArray large;
    };
    std::string_view keepName(QByteArray name);
    std::string_view ownName(QStringView name);
    static std::string_view lookupName(QStringView name, NameBuffer &storage);
    Section *findSection(const QString &name, NameBuffer &storage);
    const Section *findSection(const QString &name, NameBuffer &storage) const;
    QByteArray lineEnding() const;
    /// An unchanged line's value: decoded, one pair of matching quotes removed.
    QString originalValue(const Line &line) const;
    qsizetype findKey(qsizetype section, QStringView key, NameBuffer &storage) const;
    /// The name a key index entry stands for, as looked up.
    std::string_view keyName(qsizetype target) const;
    std::string_view sectionName(qsizetype section) const;

    QByteArray mBytes;
    std::vector<Line> mLines;
    std::vector<QString> mNewValues; // by line, for the Changed ones; sized on the first change
    std::vector<Section> mSections;
    IniNameIndex mSectionIndex; // folded name -> the first section of that name
    std::vector<NewKey> mNewKeys;
    std::deque<QByteArray> mOwnedNames;                  // names that do not point into mBytes
    QHash<qsizetype, std::string_view> mFoldedKeyNames;  // lines whose key is not ASCII
    QHash<qsizetype, QList<qsizetype>> mLaterDuplicates; // first line of a key -> its repeats
    bool mChanged = false;
    // A file is mostly read for a few keys and its numbered list, once: its keys are
    // indexed only when lookups become many, or at the first change.
    static constexpr int kLookupsBeforeIndex = 8;
    bool mKeysIndexed = false;
    mutable int mUnindexedLookups = 0;
    // Keys are mostly asked for in the order the file holds them, and all in one
    // section: these let such a lookup skip the index.
    mutable qsizetype mNextLineHint = 0;
    mutable qsizetype mLastSectionIndex = -1;
    mutable QString mLastSectionName;
};
