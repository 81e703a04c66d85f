#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

/// Writes and deletes waiting to be applied to an IniDocument, in the order given;
/// a later change of the same key replaces an earlier one.
class IniChanges final {
public:
    void set(const QString &section, const QString &key, const QString &value);
    void remove(const QString &section, const QString &key);

    /// What these changes say about a key: nothing (no change), a value, or removed.
    std::optional<std::optional<QString>> lookup(const QString &section, const QString &key) const;
    bool isEmpty() const { return mChanges.empty(); }
    void clear();

private:
    friend class IniDocument;
    struct Change {
        QString section;
        QString key;
        std::optional<QString> value; ///< nullopt: delete the key
    };
    std::vector<Change> mChanges;
    QHash<QString, std::size_t> mIndex; // folded "section\nkey" -> position in mChanges
};

/// A private-profile (INI) file held as its original bytes and an index of its lines,
/// so that lookups are cheap and a rewrite keeps every byte it does not change.
///
/// Reading follows the old private-profile rules: names match case-insensitively,
/// the first section of a name and the first key in it win, blanks around names and
/// values are ignored, one pair of matching quotes around a value is removed, and a
/// line is a comment only when ';' is its first character.
class IniDocument final {
public:
    static IniDocument parse(QByteArray bytes);

    /// The key's value, or nullopt when the section or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;

    /// The file's bytes with the changes applied: a changed key keeps its place, a new
    /// key goes at the end of its section, a new section at the end of the file, a
    /// deleted key's line goes; every other byte stays as it was.
    QByteArray bytesWith(const IniChanges &changes) const;

    const QByteArray &bytes() const { return mBytes; }

    /// The text written after "key=" so that reading it gives back exactly value.
    static QByteArray encodeValue(const QString &value);

private:
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0; // without the line ending
        qsizetype endingLength = 0;
        qsizetype keyStart = -1; // -1: not a key line
        qsizetype keyLength = 0;
        qsizetype valueStart = 0;
        qsizetype valueLength = 0;
    };
    struct Section {
        qsizetype lastContentLine = 0; // where new keys of the section go after
        QHash<QString, qsizetype> keys; // folded key name -> first line holding it
    };

    QByteArray lineEnding() const;

    QByteArray mBytes;
    std::vector<Line> mLines;
    QHash<QString, Section> mSections; // folded name -> the first section of that name
};
