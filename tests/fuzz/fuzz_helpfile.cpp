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
    for (const HelpTopic &topic : help.topics()) {
        QString html = help.bodyHtml(topic);
        const qsizetype opened = html.count(QStringLiteral("<a "));
        if (opened != html.count(QStringLiteral("</a>")))
            std::abort();
        html.remove(allowed);
        if (html.contains(u'<') || html.contains(u'>') || html.contains(u'"'))
            std::abort();
        (void)HelpFile::links(topic.body);
    }
    return 0;
}
