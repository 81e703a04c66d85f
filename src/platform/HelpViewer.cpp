#include "platform/HelpViewer.h"

#include "platform/PlatformDoubles.h"
#include "platform/Spawn.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray viewerProgram()
{
    const QString besideUs = QCoreApplication::applicationDirPath() + QStringLiteral("/zanfor-help");
    return QFileInfo(besideUs).isExecutable() ? QFile::encodeName(besideUs) : findOnPath("zanfor-help");
}

} // namespace

void ShowHelp(const QString &helpFile, int context, const QString &title)
{
    if (platformDoubles().showHelp) {
        platformDoubles().showHelp(helpFile, context, title);
        return;
    }
    const QByteArray program = viewerProgram();
    if (program.isEmpty())
        return;
    // Started like any program Zanfor starts, so that the viewer, which may live on
    // for long after, holds nothing of Zanfor's but its environment.
    spawnDetached(program, {"--file", QFile::encodeName(helpFile), "--context", QByteArray::number(context),
                            "--title", title.toUtf8()});
}
