// libFuzzer target for the help-file parser: any file must parse, and what a body
// turns into holds no markup but the paragraphs, line breaks and topic links the
// format defines, whatever the body or the linked titles say.
#include "help/HelpFile.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const HelpFile help = HelpFile::parse(
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    static const QRegularExpression allowed(QStringLiteral(R"(</?p>|<br>|<a href="topic:-?\d+">|</a>)"));
    // Every topic the text may hold, by the numbers of its headings.
    static const QRegularExpression heading(QStringLiteral(R"(^@(-?\d+))"),
                                            QRegularExpression::MultilineOption);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QRegularExpressionMatch &match : heading.globalMatch(text)) {
        const HelpTopic *found = help.topic(match.captured(1).toInt());
        if (!found)
            continue;
        const HelpTopic &topic = *found;
        QString html = help.bodyHtml(topic);
        const qsizetype opened = html.count(QStringLiteral("<a "));
        if (opened != html.count(QStringLiteral("</a>")))
            std::abort();
        html.remove(allowed);
        if (html.contains(u'<') || html.contains(u'>') || html.contains(u'"'))
            std::abort();
    }
    return 0;
}
