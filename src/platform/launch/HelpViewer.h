#pragma once

#include <QString>

struct ProcessContext;

/// Shows a topic of a help file in the help viewer, zanfor-help, which runs on its
/// own: it is never blocked by Zanfor's modal dialogs and may outlive it. A context
/// of 0 shows the contents. The viewer starts as a program the asker started would.
void ShowHelp(const QString &helpFile, int context, const QString &title, const ProcessContext &asker);
