/*
 * Reads the viewer's command line in one pass, starting from the defaults in ViewerOptions. An
 * argument is tried as a flag, then as an option with a value; of the rest, those beginning with
 * "--" are errors and the others are left for the toolkit in their order. The first error ends the
 * pass, and what was read before it stays in the result.
 */
#include "help/ViewerOptions.h"

namespace {

enum class Option { File, Context, Title, ActivationToken };

// Names must match in full; a shortened "--cont" is unknown.
std::optional<Option> valueOption(QStringView name)
{
    if (name == u"--file")
        return Option::File;
    if (name == u"--context")
        return Option::Context;
    if (name == u"--title")
        return Option::Title;
    if (name == u"--activation-token")
        return Option::ActivationToken;
    return std::nullopt;
}

} // namespace

ViewerOptions parseViewerOptions(const QStringList &arguments)
{
    ViewerOptions options;
    for (qsizetype i = 0; i < arguments.size() && options.error.isEmpty(); ++i) {
        const QString &argument = arguments[i];
        // Flags are compared with the whole argument, so "--check=1" is not one and ends as an
        // unknown option.
        if (argument == u"--check") {
            options.check = true;
            continue;
        }
        if (argument == u"--version") {
            options.version = true;
            continue;
        }
        if (argument == u"--help" || argument == u"-h") {
            options.help = true;
            continue;
        }
        // Splits at the first equals sign: "--title=A=B" has the name "--title" and the value
        // "A=B".
        const qsizetype equals = argument.indexOf(u'=');
        const QStringView name = equals < 0 ? QStringView(argument) : QStringView(argument).first(equals);
        const std::optional<Option> option = valueOption(name);
        if (!option) {
            if (argument.startsWith(QStringLiteral("--")))
                options.error = QStringLiteral("unknown option %1").arg(argument);
            else
                options.toolkit << argument;
            continue;
        }
        QString value;
        if (equals >= 0) {
            // "--title=" is valid and gives an empty value.
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, and the increment keeps the loop
            // from reading it again: "--title --check" sets the title to "--check".
            value = arguments[++i];
        } else {
            options.error = QStringLiteral("%1 needs a value").arg(argument);
            continue;
        }
        switch (*option) {
        case Option::File:
            options.request.file = value;
            break;
        case Option::Context: {
            bool ok = false;
            // Negative numbers are accepted. When an option is repeated, its last value wins.
            options.request.context = value.toInt(&ok);
            if (!ok)
                options.error = QStringLiteral("--context needs a number, not \"%1\"").arg(value);
            break;
        }
        case Option::Title:
            options.request.title = value;
            break;
        case Option::ActivationToken:
            // main() made the arguments from local 8-bit text; this turns the token back into
            // bytes.
            options.request.activationToken = value.toLocal8Bit();
            break;
        }
    }
    return options;
}

QString viewerUsage()
{
    // The file, number and title in brackets repeat the defaults set in ViewerOptions, so a change
    // there has to be made here too.
    return QStringLiteral("Usage: zanfor-help [--file FILE] [--context NUMBER] [--title TITLE]\n"
                          "                   [--activation-token TOKEN] [--check]\n"
                          "       zanfor-help --help | --version\n"
                          "Shows a topic of a Zanfor help file; one window serves every request.\n\n"
                          "  --file FILE       help file, found next to the program, in share/zanfor or in\n"
                          "                    the settings folder when named without a folder (ZANFOR.HLP)\n"
                          "  --context NUMBER  topic number; 0 for the contents (0)\n"
                          "  --title TITLE     window title (Zanfor Help)\n"
                          "  --activation-token TOKEN\n"
                          "                    a Wayland compositor's token that brings a running viewer\n"
                          "                    forward (XDG_ACTIVATION_TOKEN)\n"
                          "  --check           print the title of the topic that would be shown, and exit\n"
                          "  --help            show this text\n"
                          "  --version         print the version\n");
}
