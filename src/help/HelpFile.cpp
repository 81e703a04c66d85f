/*
 * Turns the text of a help file into numbered topics and renders a topic's body as HTML. parse()
 * goes once over the lines, filling the topic whose header came last; bodyHtml() reads the links
 * when a topic is rendered, so a link may point to a topic that stands further down.
 * helpFileCandidates() just builds paths, in the order in which they are to be tried.
 */
#include "help/HelpFile.h"

#include "platform/files/Files.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QRegularExpression &linkPattern()
{
    // "[[12]]" captures 12 and an empty label, "[[12|Saving]]" captures 12 and "Saving".
    static const QRegularExpression pattern(QStringLiteral(R"(\[\[(\d+)(?:\|([^\]]*))?\]\])"));
    return pattern;
}

} // namespace

HelpFile HelpFile::parse(const QString &text)
{
    HelpFile help;
    HelpTopic *current = nullptr;
    for (const QString &rawLine : text.split(u'\n')) {
        const QString line = rawLine.endsWith(u'\r') ? rawLine.chopped(1) : rawLine;
        if (line.startsWith(u'#'))
            continue;
        if (line.startsWith(QStringLiteral("!contents "))) {
            help.mContents = line.mid(10).trimmed().toInt();
            continue;
        }
        if (line.startsWith(u'@')) {
            const qsizetype space = line.indexOf(u' ');
            bool ok = false;
            // For "@12 Saving" the space is at 3, so two characters from 1 give "12"; without a
            // space, -1 takes the rest. A line whose number does not parse falls through and
            // becomes body text.
            const int context = line.mid(1, space < 0 ? -1 : space - 1).toInt(&ok);
            if (ok) {
                // A number that comes again starts its topic afresh, replacing title and body.
                current = &help.mTopics[context];
                current->context = context;
                current->title = space < 0 ? QString() : line.mid(space + 1).trimmed();
                current->body.clear();
                continue;
            }
        }
        if (current)
            current->body += line + u'\n';
    }
    for (HelpTopic &topic : help.mTopics)
        topic.body = topic.body.trimmed();
    return help;
}

const HelpTopic *HelpFile::topic(int context) const
{
    const auto it = mTopics.constFind(context);
    return it == mTopics.cend() ? nullptr : &*it;
}

QString HelpFile::bodyHtml(const HelpTopic &topic) const
{
    QString html;
    for (const QString &paragraph : topic.body.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        // Escaping comes before the links are built, or it would turn their tags into visible
        // text. It leaves brackets and bars alone, so the pattern still matches.
        QString escaped = paragraph.trimmed().toHtmlEscaped();
        QString withLinks;
        qsizetype last = 0;
        for (const QRegularExpressionMatch &match : linkPattern().globalMatch(escaped)) {
            const int context = match.captured(1).toInt();
            const HelpTopic *target = this->topic(context);
            QString label = match.captured(2);
            if (label.isEmpty())
                label = target ? target->title.toHtmlEscaped() : QString::number(context);
            withLinks += escaped.mid(last, match.capturedStart() - last);
            withLinks += QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(context).arg(label);
            last = match.capturedEnd();
        }
        withLinks += escaped.mid(last);
        withLinks.replace(u'\n', QStringLiteral("<br>"));
        html += QStringLiteral("<p>") + withLinks + QStringLiteral("</p>");
    }
    return html;
}

QStringList helpFileCandidates(const QString &name, const QString &executableFolder)
{
    if (name.contains(u'/'))
        return {name};
    return {executableFolder + u'/' + name, executableFolder + QStringLiteral("/../share/zanfor/") + name,
            QFileInfo(profileFilePath(name, std::nullopt)).absoluteFilePath()};
}
