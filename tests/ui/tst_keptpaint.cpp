// A show paints the launcher's controls from images kept of them: the pixels are those
// the toolkit itself paints (its delegate for the list rows, each control's own paint
// for the rest), in every state a control can be seen in, and a control whose look
// changed is painted anew.
#include "store/LaunchList.h"
#include "ui/EmbossedLabel.h"
#include "ui/KeptGroupBox.h"
#include "ui/KeptLabel.h"
#include "ui/KeptPushButton.h"
#include "ui/KeptRowDelegate.h"
#include "ui/KeptScrollBar.h"
#include "ui/MAIN.h"
#include "ui/SystemColours.h"
#include "ui/UniformListView.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>

// Each test paints the launcher once so that images are kept, applies the row's change, and takes
// a picture with keeping in use. It then has the toolkit paint the same window in the same state
// and compares the two pictures pixel by pixel. The checks on keptRows() and drewKept() show that
// kept images really were in play; without them two toolkit paintings could be compared and prove
// nothing.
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
    void labelsListFrameAndScrollBarLookAsPaintedAfresh_data();
    void labelsListFrameAndScrollBarLookAsPaintedAfresh();
};

namespace {

using Change = std::function<void(frmMain &)>;
using Kept = std::function<bool(frmMain &)>;

// The window painted whole as a show paints it, into its backing store, and read from
// there: a grab would paint through a painter shared with it instead, which the
// controls that keep their own paint cannot keep. Every control is marked, as a
// repaint of the window alone leaves the opaque ones as they were in the store.
QImage paintedWhole(QWidget &window)
{
    for (QWidget *control : window.findChildren<QWidget *>())
        control->update();
    // repaint() paints at once, where update() alone would only queue the work, so the store is
    // complete when it is read on the next line.
    window.repaint();
    return window.screen()->grabWindow(window.winId()).toImage();
}

KeptScrollBar *scrollBarOf(frmMain &w)
{
    // The cast gives null for a scroll bar of another class; the test checks for that before using
    // the result.
    return qobject_cast<KeptScrollBar *>(w.lstMainLaunch->verticalScrollBar());
}
UniformListView *listOf(frmMain &w) { return qobject_cast<UniformListView *>(w.lstMainLaunch); }
KeptLabel *notice(QLabel *label) { return qobject_cast<KeptLabel *>(label); }

} // namespace

void TestKeptPaint::rowsLookAsTheToolkitPaintsThem_data()
{
    QTest::addColumn<std::function<void(frmMain &)>>("change");
    // With no change, the second painting should come out the same as the first.
    QTest::newRow("nothing selected") << std::function<void(frmMain &)>([](frmMain &) {});
    QTest::newRow("focused, a row current and selected") << std::function<void(frmMain &)>([](frmMain &w) {
        w.lstMainLaunch->setFocus();
        w.lstMainLaunch->setCurrentIndex(w.launchList().index(2));
    });
    // Removing the first entry moves the others up by one: row 0 must now show "Program 2". An
    // image kept by row number alone would still show "Program 1".
    QTest::newRow("rows' texts changed")
        << std::function<void(frmMain &)>([](frmMain &w) { w.launchList().removeAt(0); });
    QTest::newRow("list disabled") << std::function<void(frmMain &)>(
        [](frmMain &w) { w.lstMainLaunch->setEnabled(false); });
    // Brings up rows that were out of view in the first painting, next to any that were already
    // kept.
    QTest::newRow("scrolled") << std::function<void(frmMain &)>(
        [](frmMain &w) { w.lstMainLaunch->scrollTo(w.launchList().index(w.launchList().count() - 1)); });
}

void TestKeptPaint::rowsLookAsTheToolkitPaintsThem()
{
    QFETCH(std::function<void(frmMain &)>, change);
    frmMain window{frmMain::Prepared{}};
    // Forty entries are meant to overfill the list so that it can scroll, and the long names bring
    // the shortening of texts into the comparison.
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
    // Waits until at least one row is kept, as otherwise the next picture might hold no kept row
    // at all.
    QTRY_VERIFY(kept->keptRows() > 0);
    change(window);
    // Lets updates queued by the change be handled before the picture is taken.
    QApplication::processEvents();
    const QImage fromKept = window.grab().toImage();

    // The view does not take ownership of a delegate. This one lives on the stack, so the kept
    // delegate is set again before the comparisons, which may leave the function early.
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
    // A widget has focus only in the active window, and activation may take a moment, hence the
    // wait. Without it the row could run with no focus rectangle drawn.
    QTest::newRow("focused: its focus rectangle") << std::function<void(frmMain &)>([](frmMain &w) {
        w.activateWindow();
        w.cmdCancel->setFocus();
        QTRY_VERIFY(w.cmdCancel->hasFocus());
    });
    // setDown() gives the pressed look without a click, so the button's action does not run.
    QTest::newRow("pressed") << std::function<void(frmMain &)>([](frmMain &w) { w.cmdHelp->setDown(true); });
    // Moving the default concerns more than the button that gains the frame: the one that had it
    // must lose its frame, and so may not be drawn from its old image.
    QTest::newRow("the default moved, one enabled") << std::function<void(frmMain &)>([](frmMain &w) {
        w.cmdLaunch->setEnabled(true);
        w.cmdLaunch->setDefault(true);
    });
    // The window's palette passes on to children that set no colour of their own, so an image that
    // still carried the old fill would show up in the comparison.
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
    // A fixed count, so that a button added, removed or swapped for a plain one is noticed here.
    QCOMPARE(buttons.size(), 5);
    window.grab();
    change(window);
    QApplication::processEvents();
    const QImage fromKept = window.grab().toImage();
    // What did not change was drawn from its image.
    QVERIFY(static_cast<KeptPushButton *>(window.cmdListSetup)->drewKept());

    // From here on only the source of the pixels differs; the window keeps the state that the
    // change left it in.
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
    // Disabling the box disables the controls inside it as well, so their look changes along with
    // the caption.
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
    // The first painting may be the one that makes the image; the second can then be drawn from
    // it. This is confirmed before the change, as afterwards the box may rightly be painted anew.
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

void TestKeptPaint::labelsListFrameAndScrollBarLookAsPaintedAfresh_data()
{
    QTest::addColumn<Change>("change");
    // A control the change leaves as it was, still drawn from its image.
    QTest::addColumn<Kept>("stillKept");
    // Each row names a control that its change leaves alone. Rows that alter a banner label or the
    // list use this one; rows that alter a notice use the banner.
    const Kept copyright = [](frmMain &w) { return notice(w.Label4)->drewKept(); };
    const Kept banner = [](frmMain &w) { return w.Label1->drewKept(); };
    // With nothing changed, all six kept parts must come from their images: four labels, the
    // scroll bar and the list's frame.
    QTest::newRow("as shown") << Change([](frmMain &) {}) << Kept([](frmMain &w) {
        return w.Label1->drewKept() && w.Label3->drewKept() && notice(w.Label2)->drewKept() &&
               notice(w.Label4)->drewKept() && scrollBarOf(w)->drewKept() && listOf(w)->drewKeptFrame();
    });
    QTest::newRow("banner's text changed")
        << Change([](frmMain &w) { w.Label1->setText(QStringLiteral("Other 2.0")); }) << copyright;
    QTest::newRow("tag's font changed") << Change([](frmMain &w) {
        QFont font = w.Label3->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        w.Label3->setFont(font);
    }) << copyright;
    QTest::newRow("notice's text changed")
        << Change([](frmMain &w) { w.Label2->setText(QStringLiteral("Another notice.")); }) << banner;
    QTest::newRow("notice disabled") << Change([](frmMain &w) { w.Label4->setEnabled(false); }) << banner;
    // The fill lies behind the controls in general, so no single one is named as still kept. The
    // function returns true and the row rests on the pixels alone.
    QTest::newRow("on a fill unlike the window's own grey") << Change([](frmMain &w) {
        QPalette palette = w.palette();
        palette.setColor(QPalette::Window, QColor(200, 180, 160));
        w.setPalette(palette);
    }) << Kept([](frmMain &) { return true; });
    QTest::newRow("list scrolled") << Change([](frmMain &w) {
        w.lstMainLaunch->scrollTo(w.launchList().index(w.launchList().count() - 1));
    }) << copyright;
    QTest::newRow("list disabled") << Change([](frmMain &w) { w.lstMainLaunch->setEnabled(false); })
                                   << copyright;
    QTest::newRow("list focused") << Change([](frmMain &w) {
        w.activateWindow();
        w.lstMainLaunch->setFocus();
        QTRY_VERIFY(w.lstMainLaunch->hasFocus());
    }) << copyright;
    QTest::newRow("scroll bar's slider held down") << Change([](frmMain &w) {
        // With a bar 16 pixels wide the press lands at (8, 18), two pixels below an arrow that
        // takes up the first 16.
        QScrollBar *bar = w.lstMainLaunch->verticalScrollBar();
        // At the top of the list the slider lies just under the arrow, as tall as wide.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->width() + 2));
        // Confirms that the press hit the slider; a miss would leave the held look untested.
        QVERIFY(bar->isSliderDown());
    }) << copyright;
}

void TestKeptPaint::labelsListFrameAndScrollBarLookAsPaintedAfresh()
{
    QFETCH(Change, change);
    QFETCH(Kept, stillKept);
    frmMain window{frmMain::Prepared{}};
    for (int n = 1; n <= 40; ++n)
        QVERIFY(window.launchList().append(
            {QStringLiteral("Program %1").arg(n), QStringLiteral("/bin/true"), QStringLiteral("/")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(scrollBarOf(window));
    QVERIFY(listOf(window));
    // The scroll bar appears only once the list has been laid out, and it must be visible to be
    // painted and kept.
    QTRY_VERIFY(scrollBarOf(window)->isVisible());
    paintedWhole(window);
    change(window);
    QApplication::processEvents();
    const QImage fromKept = paintedWhole(window);
    // Asked before keeping is turned off, because drewKept() tells of the latest painting and the
    // next one replaces the answer.
    QVERIFY(stillKept(window));

    // Switches all six kept parts together, so that none of them is drawn from its image in the
    // reference picture.
    const auto keep = [&window](bool keeping) {
        window.Label1->setKeeping(keeping);
        window.Label3->setKeeping(keeping);
        notice(window.Label2)->setKeeping(keeping);
        notice(window.Label4)->setKeeping(keeping);
        scrollBarOf(window)->setKeeping(keeping);
        listOf(window)->setKeepingFrame(keeping);
    };
    keep(false);
    const QImage fromToolkit = paintedWhole(window);
    keep(true);
    // No painting has taken place since keeping was turned on again, so these still speak of the
    // reference picture and show that it was not drawn from kept images.
    QVERIFY(!scrollBarOf(window)->drewKept());
    QVERIFY(!window.Label1->drewKept());
    // Lets go of the slider that one of the rows leaves held down.
    QTest::mouseRelease(window.lstMainLaunch->verticalScrollBar(), Qt::LeftButton);
    QCOMPARE(fromKept.size(), fromToolkit.size());
    // Two null images compare as equal, so without this check a reading that failed both times
    // would pass.
    QVERIFY(!fromKept.isNull());
    QVERIFY(fromKept == fromToolkit);
}

QTEST_MAIN(TestKeptPaint)
#include "tst_keptpaint.moc"
