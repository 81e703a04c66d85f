#include "ui/FileDialog.h"

#include "platform/desktop/Desktop.h"
#include "platform/files/Files.h"
#include "platform/launch/Launch.h"

#include "platform/base/Base.h"
#include "ui/WindowActivation.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QUrl>

namespace {

constexpr int kUrlRole = Qt::UserRole + 1; // where Qt's side bar keeps a place's folder

// Qt's side bar labels a folder by its name alone: every applications folder would
// be "applications". Each is named with the data folder it belongs to, again
// whenever the side bar names it anew (it does as the folders change).
void keepPlaceLabels(QListView &sideBar, const QHash<QUrl, QString> &labels)
{
    QAbstractItemModel *places = sideBar.model();
    const auto label = [places, labels] {
        for (int row = 0; row < places->rowCount(); ++row) {
            const QModelIndex place = places->index(row, 0);
            const auto found = labels.constFind(place.data(kUrlRole).toUrl());
            if (found != labels.cend() && place.data().toString() != *found)
                places->setData(place, *found);
        }
    };
    label();
    QObject::connect(places, &QAbstractItemModel::dataChanged, &sideBar, label);
    QObject::connect(places, &QAbstractItemModel::rowsInserted, &sideBar, label);
}

QString placeLabel(const QString &folder, const QString &home)
{
    QString base = QFileInfo(folder).path();
    if (!home.isEmpty() && home != QLatin1String("/") && (base == home || base.startsWith(home + u'/')))
        base = u'~' + base.mid(home.size());
    return QFileInfo(folder).fileName() + QStringLiteral(" (") + base + u')';
}

// Wide enough for the longest place, whatever the font.
void fitSideBar(QFileDialog &dialog)
{
    auto *sideBar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!sideBar || !splitter || splitter->count() < 2)
        return;
    const int wanted = sideBar->sizeHintForColumn(0) + 2 * sideBar->frameWidth() + 4 * sideBar->spacing() +
                       sideBar->verticalScrollBar()->sizeHint().width();
    QList<int> sizes = splitter->sizes();
    if (sizes.value(0) >= wanted)
        return;
    const int rest = std::max(sizes.value(1), 2 * wanted);
    dialog.resize(dialog.width() + wanted - sizes.value(0) + rest - sizes.value(1), dialog.height());
    splitter->setSizes({wanted, rest});
}

// Qt sizes the columns for the usual font, and keeps them as the last dialog left them.
void fitColumns(QFileDialog &dialog)
{
    auto *details = dialog.findChild<QTreeView *>();
    if (!details)
        return;
    QHeaderView *header = details->header();
    for (int section = 0; section < header->count(); ++section)
        header->resizeSection(section,
                              std::max(header->sectionSize(section), header->sectionSizeHint(section)));
}

} // namespace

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
    // Qt keeps the places of the last dialog: those of another time's data folders go.
    QList<QUrl> places = dialog.sidebarUrls();
    places.removeIf(
        [](const QUrl &place) { return place.isLocalFile() && place.fileName() == u"applications"; });
    QHash<QUrl, QString> labels;
    for (const QString &folder : applicationFolders(asker.environment)) {
        if (QFileInfo(folder).isDir()) {
            places << QUrl::fromLocalFile(folder);
            labels.insert(places.constLast(), placeLabel(folder, homeDirectory(asker.environment)));
        }
    }
    dialog.setSidebarUrls(places);
    if (auto *sideBar = dialog.findChild<QListView *>(QStringLiteral("sidebar")))
        keepPlaceLabels(*sideBar, labels);
    fitSideBar(dialog);
    fitColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}
