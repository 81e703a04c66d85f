#pragma once

#include <QMap>
#include <QString>

#include <optional>

/// One topic of a help file.
struct HelpTopic {
    int context = 0;
    QString title;
    QString body; ///< as written: paragraphs split by blank lines, links as [[n]] or [[n|text]]
};

/// A help file in Zanfor's own text format (docs/HELP-FORMAT.md): topics keyed by
/// context number, one of them the contents.
class HelpFile final {
public:
    /// The most a help file may hold (it is read with readRegularFile).
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    static HelpFile parse(const QString &text);

    const HelpTopic *topic(int context) const;
    int contentsContext() const { return mContents; }

    /// The body as HTML, links as "topic:N".
    QString bodyHtml(const HelpTopic &topic) const;

private:
    QMap<int, HelpTopic> mTopics;
    int mContents = 1;
};

/// Where a help file named without a folder is looked for: next to the executable,
/// then in the installed data folder, then in the settings folder.
QStringList helpFileCandidates(const QString &name, const QString &executableFolder);
