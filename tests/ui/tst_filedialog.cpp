#include "platform/ProcessContext.h"
#include "ui/FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

class TestFileDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oldFiltersBecomeQtFilters_data();
    void oldFiltersBecomeQtFilters();
    void theApplicationsFoldersAreInTheSideBar();
};

void TestFileDialog::oldFiltersBecomeQtFilters_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("*.* is every file") << "All Files (*.*)|*.*" << QStringList{"All Files (*)"};
    QTest::newRow("label showing its patterns")
        << "Text (*.txt;*.md)|*.txt;*.md" << QStringList{"Text (*.txt *.md)"};
    QTest::newRow("several pairs") << "Programs|*.exe;*.com|Text|*.txt"
                                   << QStringList{"Programs (*.exe *.com)", "Text (*.txt)"};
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
    QDir(data.path()).mkpath(QStringLiteral("home/applications"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path() + QStringLiteral("/home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path() + QStringLiteral("/missing")));
    QList<QUrl> places;
    QTimer::singleShot(0, [&] {
        QVERIFY(
            QTest::qWaitFor([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        places = dialog->sidebarUrls();
        dialog->reject();
    });
    QCOMPARE(chooseExistingFile(QStringLiteral("All Files (*.*)|*.*"), ProcessContext{}), std::nullopt);
    QVERIFY(places.contains(QUrl::fromLocalFile(data.path() + QStringLiteral("/home/applications"))));
    // A folder that is not there is not offered.
    QVERIFY(!places.contains(QUrl::fromLocalFile(data.path() + QStringLiteral("/missing/applications"))));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
