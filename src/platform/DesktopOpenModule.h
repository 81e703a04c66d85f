#pragma once

#include <QString>
#include <QtGlobal>

// The module that opens documents and desktop entries through GIO. It is loaded
// only when something is to be opened that way, so that a start of Zanfor does not
// load GIO and the seven libraries behind it.

/// The entry's name, and its type: what openWithDesktop does.
inline constexpr char kDesktopOpenEntry[] = "zanforOpenWithDesktop";
struct ChildSetup;
struct DesktopOpenRequest {
    const QString *path;
    const QString *directory;
    char **environment; ///< what the started application gets
    const ChildSetup *setup;
};
using DesktopOpenEntry = quint16 (*)(const DesktopOpenRequest *request);
