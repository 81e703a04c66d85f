// A show paints the launcher's list rows from images kept of them: the pixels are
// those the toolkit's own delegate paints, in every state a row can be seen in, and a
// row whose text changed is painted anew.
#include "store/LaunchList.h"
#include "ui/KeptGroupBox.h"
#include "ui/KeptPushButton.h"
#include "ui/KeptRowDelegate.h"
#include "ui/MAIN.h"
#include "ui/SystemColours.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>

class TestKeptPaint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useClassicStyle(); }
    void rowsLookAsTheToolkitPaintsThem_data();
    void rowsLookAsTheToolkitPaintsThem();
    void buttonsLookAsTheToolkitPaintsThem_data();
    void buttonsLookAsTheToolkitPaintsThem();
    void theGroupBoxLooksAsTheToolkitPaintsIt_data();
    void theGroupBoxLooksAsTheToolkitPaintsIt();
};

void TestKeptPaint::rowsLookAsTheToolkitPaintsThem_data()
{
    QTest::addColumn<std::function<void(frmMain &)>>("change");
    QTest::newRow("nothing selected") << std::function<void(frmMain &)>([](frmMain &) {});
    QTest::newRow("focused, a row current and selected") << std::function<void(frmMain &)>([](frmMain &w) {
        w.lstMainLaunch->setFocus();
        w.lstMainLaunch->setCurrentIndex(w.launchList().index(2));
    });
    QTest::newRow("rows' texts changed")
        << std::function<void(frmMain &)>([](frmMain &w) { w.launchList().removeAt(0); });
    QTest::newRow("list disabled") << std::function<void(frmMain &)>(
        [](frmMain &w) { w.lstMainLaunch->setEnabled(false); });
    QTest::newRow("scrolled") << std::function<void(frmMain &)>(
        [](frmMain &w) { w.lstMainLaunch->scrollTo(w.launchList().index(w.launchList().count() - 1)); });
}

void TestKeptPaint::rowsLookAsTheToolkitPaintsThem()
{
    QFETCH(std::function<void(frmMain &)>, change);
    frmMain window{frmMain::Prepared{}};
    for (int n = 1; n <= 40; ++n)
        QVERIFY(
            window.launchList().append({QStringLiteral("Program %1 with a long name to be cut short").arg(n),
                                        QStringLiteral("/bin/true"), QStringLiteral("/")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *kept = qobject_cast<KeptRowDelegate *>(window.lstMainLaunch->itemDelegate());
    QVERIFY(kept);
    // Painted once, so that the rows as they were are kept; then changed and painted
    // again, from the kept images where nothing changed.
    window.grab();
    QTRY_VERIFY(kept->keptRows() > 0);
    change(window);
    QApplication::processEvents();
    const QImage fromKept = window.grab().toImage();

    QStyledItemDelegate plain;
    window.lstMainLaunch->setItemDelegate(&plain);
    const QImage fromToolkit = window.grab().toImage();
    window.lstMainLaunch->setItemDelegate(kept);
    QCOMPARE(fromKept.size(), fromToolkit.size());
    QVERIFY(fromKept == fromToolkit);
}

void TestKeptPaint::buttonsLookAsTheToolkitPaintsThem_data()
{
    QTest::addColumn<std::function<void(frmMain &)>>("change");
    QTest::newRow("as shown: the default's frame, one disabled")
        << std::function<void(frmMain &)>([](frmMain &) {});
    QTest::newRow("focused: its focus rectangle") << std::function<void(frmMain &)>([](frmMain &w) {
        w.activateWindow();
        w.cmdCancel->setFocus();
        QTRY_VERIFY(w.cmdCancel->hasFocus());
    });
    QTest::newRow("pressed") << std::function<void(frmMain &)>([](frmMain &w) { w.cmdHelp->setDown(true); });
    QTest::newRow("the default moved, one enabled") << std::function<void(frmMain &)>([](frmMain &w) {
        w.cmdLaunch->setEnabled(true);
        w.cmdLaunch->setDefault(true);
    });
    QTest::newRow("on a fill unlike the buttons' own colour")
        << std::function<void(frmMain &)>([](frmMain &w) {
               QPalette palette = w.palette();
               palette.setColor(QPalette::Window, QColor(200, 180, 160));
               w.setPalette(palette);
           });
    QTest::newRow("caption changed") << std::function<void(frmMain &)>(
        [](frmMain &w) { w.cmdHelp->setText(QStringLiteral("&Other")); });
}

void TestKeptPaint::buttonsLookAsTheToolkitPaintsThem()
{
    QFETCH(std::function<void(frmMain &)>, change);
    frmMain window{frmMain::Prepared{}};
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<KeptPushButton *> buttons = window.findChildren<KeptPushButton *>();
    QCOMPARE(buttons.size(), 5);
    window.grab();
    change(window);
    QApplication::processEvents();
    const QImage fromKept = window.grab().toImage();
    // What did not change was drawn from its image.
    QVERIFY(static_cast<KeptPushButton *>(window.cmdListSetup)->drewKept());

    for (KeptPushButton *button : buttons)
        button->setKeeping(false);
    const QImage fromToolkit = window.grab().toImage();
    QVERIFY(!static_cast<KeptPushButton *>(window.cmdListSetup)->drewKept());
    QCOMPARE(fromKept.size(), fromToolkit.size());
    QVERIFY(fromKept == fromToolkit);
}

void TestKeptPaint::theGroupBoxLooksAsTheToolkitPaintsIt_data()
{
    QTest::addColumn<std::function<void(frmMain &)>>("change");
    QTest::newRow("as shown") << std::function<void(frmMain &)>([](frmMain &) {});
    QTest::newRow("caption changed") << std::function<void(frmMain &)>(
        [](frmMain &w) { w.Frame3D1->setTitle(QStringLiteral("&Other list:")); });
    QTest::newRow("disabled") << std::function<void(frmMain &)>(
        [](frmMain &w) { w.Frame3D1->setEnabled(false); });
}

void TestKeptPaint::theGroupBoxLooksAsTheToolkitPaintsIt()
{
    QFETCH(std::function<void(frmMain &)>, change);
    frmMain window{frmMain::Prepared{}};
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *box = qobject_cast<KeptGroupBox *>(window.Frame3D1);
    QVERIFY(box);
    window.grab();
    window.grab();
    QVERIFY(box->drewKept());
    change(window);
    QApplication::processEvents();
    const QImage fromKept = window.grab().toImage();

    box->setKeeping(false);
    const QImage fromToolkit = window.grab().toImage();
    QVERIFY(!box->drewKept());
    QCOMPARE(fromKept.size(), fromToolkit.size());
    QVERIFY(fromKept == fromToolkit);
}

QTEST_MAIN(TestKeptPaint)
#include "tst_keptpaint.moc"
