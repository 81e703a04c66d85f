#pragma once

#include <QString>
#include <QtGlobal>

/// Opens what is not a program of its own through the desktop's associations (GIO):
/// a desktop entry is launched as the desktop launches it; a document or folder
/// opens in the default application for its type. The working directory, when
/// given, is where the started application runs. Returns an old shell code: 42 when
/// started, 14 when no application is associated, another code below 32 otherwise.
quint16 openWithDesktop(const QString &path, const QString &directory);
