#include "platform/HelpViewer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

ShowHelpFunction &replacement()
{
    static ShowHelpFunction function;
    return function;
}

QString viewerProgram()
{
    const QString besideUs = QCoreApplication::applicationDirPath() + QStringLiteral("/zanfor-help");
    return QFileInfo(besideUs).isExecutable() ? besideUs : QStringLiteral("zanfor-help");
}

} // namespace

void ShowHelp(const QString &helpFile, int context, const QString &title)
{
    if (replacement()) {
        replacement()(helpFile, context, title);
        return;
    }
    QProcess::startDetached(viewerProgram(), {QStringLiteral("--file"), helpFile, QStringLiteral("--context"),
                                              QString::number(context), QStringLiteral("--title"), title});
}

void setShowHelpFunction(ShowHelpFunction function) { replacement() = std::move(function); }
