#include "platform/launch/HelpViewer.h"

#include "platform/base/MsgBox.h"
#include "platform/base/PlatformDoubles.h"
#include "platform/display/WindowTokenActivation.h"
#include "platform/launch/Spawn.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray viewerProgram(const ProcessContext &asker)
{
    const QString besideUs = QCoreApplication::applicationDirPath() + QStringLiteral("/zanfor-help");
    return QFileInfo(besideUs).isExecutable() ? QFile::encodeName(besideUs)
                                              : findOnPath(asker, "zanfor-help");
}

} // namespace

void ShowHelp(const QString &helpFile, int context, const QString &title, const ProcessContext &asker)
{
    if (platformDoubles().showHelp) {
        platformDoubles().showHelp(helpFile, context, title);
        return;
    }
    // A help key that does nothing looks like a broken key: what is wrong is said.
    const QByteArray program = viewerProgram(asker);
    if (program.isEmpty()) {
        MsgBox(QStringLiteral("Help cannot be shown: the help viewer, zanfor-help, is not installed beside "
                              "Zanfor or on PATH."),
               MB_OK_STOP, title);
        return;
    }
    // Started like any program Zanfor starts, so that the viewer, which may live on
    // for long after, holds nothing of Zanfor's but its environment.
    QList<QByteArray> arguments{"--file",    QFile::encodeName(helpFile),
                                "--context", QByteArray::number(context),
                                "--title",   title.toUtf8()};
    // A compositor lets a viewer that runs already come forward only with a token it
    // gave for the user's input here, the press that asked for help: asked for now,
    // while the window it was pressed in has the keyboard.
    if (const QByteArray token = activationTokenFromFocusedWindow(); !token.isEmpty())
        arguments << "--activation-token" << token;
    const Outcome started = spawnDetached(asker, program, arguments);
    if (!started)
        MsgBox(QStringLiteral("Help cannot be shown: %1 cannot be started: %2.")
                   .arg(QFile::decodeName(program), started.reason),
               MB_OK_STOP, title);
}
