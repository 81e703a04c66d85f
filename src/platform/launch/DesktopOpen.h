#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct ProcessContext;
struct AskerLaunch;

/// Opens what is not a program of its own through the desktop's associations (GIO):
/// a desktop entry is launched as the desktop launches it; a document or folder
/// opens in the default application for its type. The working directory, when
/// given, is where the started application runs, else the asker's folder. Returns an
/// old shell code: 42 when started, 14 when no application is associated,
/// ShellCode::componentMissing when the helper that does this, zanfor-open, is missing
/// or broken, and ShellCode::stoppedTooSlow when it did not finish in its time
/// (desktopOpenFailure says why for both), another code below 32 otherwise.
quint16 openWithDesktop(const ProcessContext &asker, const QString &path, const QString &directory);

/// Why the last open through the desktop failed in the helper itself ("<path>:
/// <reason>"); empty when it did not (a code the helper reported is its own answer).
QString desktopOpenFailure();
/// Forgets it: a start that does not open through the desktop has no such reason.
void forgetDesktopOpenFailure();

/// The helper: the first of folders that holds it, or the last folder's path when
/// none does (then failure says so).
struct DesktopOpenHelper {
    QByteArray program;
    QString failure;
};
DesktopOpenHelper findDesktopOpenHelper(const QStringList &folders);

/// How long the helper may take before it is stopped: GIO reads every folder of
/// applications, which a loop or a dead network mount could make endless.
inline constexpr int kDesktopOpenTimeLimitMs = 5000;

/// The answer of one open by helper, started with what launch makes ready of the
/// asker, and failure as desktopOpenFailure gives it.
struct DesktopOpenResult {
    quint16 code = 0;
    QString failure;
};
DesktopOpenResult openThroughHelper(const QByteArray &helper, const QString &path, const QString &directory,
                                    AskerLaunch &launch, int timeLimitMs = kDesktopOpenTimeLimitMs);
