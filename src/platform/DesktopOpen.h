#pragma once

#include "platform/DesktopOpenModule.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct ProcessContext;

/// Opens what is not a program of its own through the desktop's associations (GIO):
/// a desktop entry is launched as the desktop launches it; a document or folder
/// opens in the default application for its type. The working directory, when
/// given, is where the started application runs, else the asker's folder. Returns an old shell code: 42 when
/// started, 14 when no application is associated, ShellCode::componentMissing when
/// the module that does this cannot be loaded (desktopOpenFailure says why), another
/// code below 32 otherwise.
quint16 openWithDesktop(const ProcessContext &asker, const QString &path, const QString &directory);

/// Why the module cannot be loaded: "<path>: <reason>"; empty while it loads.
QString desktopOpenFailure();

/// The module's entry, from the first of folders that holds the module, or what went
/// wrong there ("<path>: <reason>"); the last folder's path when none holds it.
struct DesktopOpenLoad {
    DesktopOpenEntry entry = nullptr;
    QString failure;
};
DesktopOpenLoad loadDesktopOpenModule(const QStringList &folders);
