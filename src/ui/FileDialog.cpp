#include "ui/FileDialog.h"

#include "platform/DesktopEntries.h"
#include "platform/ProcessContext.h"

#include "platform/PlatformDoubles.h"
#include "ui/WindowActivation.h"

#include <QApplication>
#include <QFileDialog>
#include <QUrl>

QStringList qtNameFilters(const QString &oldFilter)
{
    QStringList filters;
    const QStringList parts = oldFilter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString oldPatterns = parts[i + 1].trimmed();
        QStringList patterns = oldPatterns.split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        // Qt reads the patterns from the label's last parentheses. Old labels often
        // show the old patterns there ("All Files (*.*)"): those give way to the new
        // ones; any other label keeps its text and gets the patterns appended.
        QString label = parts[i].trimmed();
        const QString shown = u'(' + oldPatterns + u')';
        if (label.endsWith(shown))
            label = label.chopped(shown.size()).trimmed();
        filters << label + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

std::optional<QString> chooseExistingFile(const QString &oldFilter, const ProcessContext &asker)
{
    if (platformDoubles().chooseFile)
        return platformDoubles().chooseFile(oldFilter);
    QFileDialog dialog(QApplication::activeWindow());
    takeFocusWithoutWindowManager(&dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(qtNameFilters(oldFilter));
    if (!asker.folder.isEmpty())
        dialog.setDirectory(QFile::decodeName(asker.folder));
    // Where the installed applications are, one click away: their desktop entries
    // make items with their names.
    QList<QUrl> places = dialog.sidebarUrls();
    for (const QString &folder : applicationFolders(asker.environment))
        if (QFileInfo(folder).isDir())
            places << QUrl::fromLocalFile(folder);
    dialog.setSidebarUrls(places);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}
