#pragma once

#include "help/HelpRequest.h"

#include <QStringList>

/// What the viewer's command line asks for. Read before the toolkit sees the line,
/// whose own parser would take --title for itself.
struct ViewerOptions {
    HelpRequest request{QStringLiteral("ZANFOR.HLP"), 0, QStringLiteral("Zanfor Help")};
    bool check = false;
    bool help = false;
    bool version = false;
    QString error;       ///< set when the line is not understood
    QStringList toolkit; ///< what is left for the toolkit (-platform and the like)
};

/// Reads the arguments after the program's name: --file, --context, --title and
/// --activation-token, each as "--name value" or "--name=value", --check and --help.
ViewerOptions parseViewerOptions(const QStringList &arguments);

QString viewerUsage();
