#include "platform/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace {

ChooseFileFunction &replacement()
{
    static ChooseFileFunction function;
    return function;
}

} // namespace

QStringList qtNameFilters(const QString &oldFilter)
{
    QStringList filters;
    const QStringList parts = oldFilter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        // Qt reads the patterns from the last parentheses; a label may hold its own.
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

std::optional<QString> chooseExistingFile(const QString &oldFilter)
{
    if (replacement())
        return replacement()(oldFilter);
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(qtNameFilters(oldFilter));
    // Without the desktop's dialog the files of a folder whose name starts with a dot
    // would be hidden too; show what the user may have typed the name of.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

void setChooseFileFunction(ChooseFileFunction function) { replacement() = std::move(function); }
