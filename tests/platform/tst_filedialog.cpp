/*
 * Runs qtNameFilters over old-style filter strings, in which labels and patterns alternate between
 * bars, and compares the list with the Qt name filters expected.
 */
#include "platform/FileDialog.h"

#include <QTest>

class TestFileDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oldFiltersBecomeQtFilters_data();
    void oldFiltersBecomeQtFilters();
};

void TestFileDialog::oldFiltersBecomeQtFilters_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QStringList>("qt");
    // Qt matches "*.*" only against names with a dot, so it has to become "*".
    QTest::newRow("*.* is every file") << "All Files (*.*)|*.*" << QStringList{"All Files (*)"};
    QTest::newRow("label showing its patterns")
        << "Text (*.txt;*.md)|*.txt;*.md" << QStringList{"Text (*.txt *.md)"};
    QTest::newRow("several pairs") << "Programs|*.exe;*.com|Text|*.txt"
                                   << QStringList{"Programs (*.exe *.com)", "Text (*.txt)"};
    // Only parentheses that repeat the patterns are replaced; "(shell)" stays part of the label.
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

QTEST_GUILESS_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
