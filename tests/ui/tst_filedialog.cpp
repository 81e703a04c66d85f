/*
 * Checks how old-style filter strings become Qt name filters, and what the dialog opened by
 * chooseExistingFile() shows. That call blocks until the dialog is closed, so the dialog tests
 * first queue a zero timer whose lambda runs while the dialog is open, notes what it finds in
 * local variables and rejects the dialog. The comparisons on those variables come after the call
 * has returned. The folders in the side bar are steered through environment variables, which have
 * to be set before the call and are restored or cleared after it.
 */
#include "platform/launch/ProcessContext.h"
#include "ui/FileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

class TestFileDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oldFiltersBecomeQtFilters_data();
    void oldFiltersBecomeQtFilters();
    void theApplicationsFoldersAreInTheSideBar();
    void everyPlaceNamedApartAndNothingClipped_data();
    void everyPlaceNamedApartAndNothingClipped();
};

void TestFileDialog::oldFiltersBecomeQtFilters_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QStringList>("qt");
    // As a wildcard, *.* asks for a dot in the name and would drop a file such as Makefile, so it
    // has to become a plain *.
    QTest::newRow("*.* is every file") << "All Files (*.*)|*.*" << QStringList{"All Files (*)"};
    // The label already ends in its patterns, so they are expected once, separated by spaces, and
    // not a second time after the label.
    QTest::newRow("label showing its patterns")
        << "Text (*.txt;*.md)|*.txt;*.md" << QStringList{"Text (*.txt *.md)"};
    QTest::newRow("several pairs") << "Programs|*.exe;*.com|Text|*.txt"
                                   << QStringList{"Programs (*.exe *.com)", "Text (*.txt)"};
    // Parentheses that do not hold the patterns belong to the label and stay; the patterns follow
    // in a pair of their own.
    QTest::newRow("label with parentheses")
        << "Scripts (shell)|*.sh" << QStringList{"Scripts (shell) (*.sh)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestFileDialog::oldFiltersBecomeQtFilters()
{
    QFETCH(QString, old);
    QFETCH(QStringList, qt);
    QCOMPARE(qtNameFilters(old), qt);
}

void TestFileDialog::theApplicationsFoldersAreInTheSideBar()
{
    const QTemporaryDir data;
    // Only the folder under "home" is made. "missing" is named in the environment but never
    // created, which the last check relies on.
    QDir(data.path()).mkpath(QStringLiteral("home/applications"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path() + QStringLiteral("/home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path() + QStringLiteral("/missing")));
    QList<QUrl> places;
    QTimer::singleShot(0, [&] {
        // The timer may fire before the dialog is up, so the lambda waits for it to become the
        // active modal widget.
        QVERIFY(
            QTest::qWaitFor([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        places = dialog->sidebarUrls();
        dialog->reject();
    });
    // Rejecting the dialog has to come back as no choice at all, not as an empty path.
    QCOMPARE(chooseExistingFile(QStringLiteral("All Files (*.*)|*.*"), ProcessContext{}), std::nullopt);
    QVERIFY(places.contains(QUrl::fromLocalFile(data.path() + QStringLiteral("/home/applications"))));
    // A folder that is not there is not offered.
    QVERIFY(!places.contains(QUrl::fromLocalFile(data.path() + QStringLiteral("/missing/applications"))));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

void TestFileDialog::everyPlaceNamedApartAndNothingClipped_data()
{
    QTest::addColumn<qreal>("points");
    QTest::newRow("the usual font") << 9.0;
    QTest::newRow("a 16 pt desktop font") << 16.0;
}

// Two folders both called "applications" are told apart in the side bar, and the
// dialog is laid out for the desktop's font: no place, caption or column is cut.
void TestFileDialog::everyPlaceNamedApartAndNothingClipped()
{
    QFETCH(qreal, points);
    const QTemporaryDir home;
    // With XDG_DATA_HOME unset, the XDG default is .local/share under HOME, so this folder stands
    // for the user's own applications.
    QDir(home.path()).mkpath(QStringLiteral(".local/share/applications"));
    const QTemporaryDir system;
    QDir(system.path()).mkpath(QStringLiteral("applications"));
    const QByteArray ownHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path()));
    const QFont desktop = QApplication::font();
    QFont font = desktop;
    font.setPointSizeF(points);
    QApplication::setFont(font);
    QStringList names;
    QStringList clipped;
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = nullptr;
        // Waits for visibility as well, because the sizes compared below count only once the
        // dialog has been laid out.
        QVERIFY(QTest::qWaitFor([&] {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible();
        }));
        auto *sideBar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        QVERIFY(sideBar);
        for (int row = 0; row < sideBar->model()->rowCount(); ++row) {
            const QModelIndex place = sideBar->model()->index(row, 0);
            if (place.data().toString().startsWith(u"applications"))
                names << place.data().toString();
            // The size hint covers the icon and the whole name, so a hint wider than the viewport
            // means that the place is cut off.
            if (sideBar->sizeHintForIndex(place).width() > sideBar->viewport()->width())
                clipped << QStringLiteral("place %1: %2 > %3")
                               .arg(place.data().toString())
                               .arg(sideBar->sizeHintForIndex(place).width())
                               .arg(sideBar->viewport()->width());
        }
        for (QWidget *control : dialog->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(dialog))
                continue;
            // An icon alone is drawn to fit.
            const auto *button = qobject_cast<QAbstractButton *>(control);
            // Labels and buttons with a text must have room for their full size hint. Combo boxes
            // are held only to their minimum size hint, and other controls are not measured.
            const bool captioned = qobject_cast<QLabel *>(control) || (button && !button->text().isEmpty());
            const QSize needed = captioned ? control->sizeHint() : control->minimumSizeHint();
            if ((captioned || qobject_cast<QComboBox *>(control)) &&
                (control->width() < needed.width() || control->height() < needed.height()))
                clipped << QStringLiteral("%1 %2: %3x%4 < %5x%6")
                               .arg(QString::fromLatin1(control->metaObject()->className()),
                                    control->objectName())
                               .arg(control->width())
                               .arg(control->height())
                               .arg(needed.width())
                               .arg(needed.height());
        }
        // The header is measured only where it is shown, so a view without columns adds nothing to
        // the list.
        if (auto *header = dialog->findChild<QTreeView *>()->header(); header->isVisibleTo(dialog)) {
            // Room a column needs besides its title: the margin on both sides and the sort mark.
            // With a margin of 4 and a mark of 8 that would be 2 × 4 + 8 = 16 pixels.
            const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                                header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section))
                    continue;
                const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
                const int needed = header->fontMetrics().horizontalAdvance(title) + margins;
                if (header->sectionSize(section) < needed)
                    clipped << QStringLiteral("column %1: %2 < %3")
                                   .arg(title)
                                   .arg(header->sectionSize(section))
                                   .arg(needed);
            }
        }
        dialog->reject();
    });
    const std::optional<QString> chosen =
        chooseExistingFile(QStringLiteral("All Files (*.*)|*.*"), ProcessContext{});
    // The font and the environment are put back before the first comparison, since a failing one
    // leaves the function at once and the next row would start with them still changed.
    QApplication::setFont(desktop);
    qputenv("HOME", ownHome);
    qunsetenv("XDG_DATA_DIRS");
    QCOMPARE(chosen, std::nullopt);
    // The user's folder is shortened with ~ and the system's is given in full. The order counts
    // too: the user's own comes first.
    QCOMPARE(names, (QStringList{"applications (~/.local/share)", "applications (" + system.path() + ")"}));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
