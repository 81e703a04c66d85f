// The list boxes of the launcher and of Configure: rows placed by their number, so
// that a list of 32,767 is right from its first frame and is never laid out row by
// row.
#include "core/Cycle.h"
#include "store/LaunchList.h"
#include "support/ConfigureCase.h"
#include "ui/CONFIG.h"
#include "ui/MAIN.h"
#include "ui/UniformListView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Rows named by their number, counting every index and value asked of it.
class CountingModel final : public QAbstractListModel {
public:
    explicit CountingModel(int rows) : mRows(rows) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : mRows; }
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override
    {
        ++asked;
        return QAbstractListModel::index(row, column, parent);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++asked;
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Row %1").arg(index.row())) : QVariant();
    }
    mutable int asked = 0;

private:
    int mRows;
};

// A layout asks the first row its size once; counting the asks counts the layouts.
class CountingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++sized;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int sized = 0;
};

// What each paint of a list's viewport showed: the scroll bar and whether the
// current row was in view.
class PaintRecorder final : public QObject {
public:
    explicit PaintRecorder(QListView *list) : mList(list) { list->viewport()->installEventFilter(this); }
    struct Frame {
        int value, maximum, current;
        bool currentInView;
    };
    std::vector<Frame> frames;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QModelIndex current = mList->currentIndex();
            const QRect row = mList->visualRect(current);
            frames.push_back({mList->verticalScrollBar()->value(), mList->verticalScrollBar()->maximum(),
                              current.row(), row.isValid() && mList->viewport()->rect().contains(row)});
        }
        return false;
    }

private:
    QListView *mList;
};

QByteArray manyItems(int count)
{
    QByteArray ini = "[Settings]\nTaskman.exe=top\n";
    for (int n = 1; n <= count; ++n)
        ini += "Launch" + QByteArray::number(n) + "=Item " + QByteArray::number(n) + ",/bin/true,/\n";
    return ini;
}

int wholeRowsShown(const QListView *list)
{
    return list->viewport()->height() / list->visualRect(list->model()->index(0, 0)).height();
}

bool currentInView(const QListView *list)
{
    const QRect row = list->visualRect(list->currentIndex());
    return row.isValid() && list->viewport()->rect().contains(row);
}

void showList(QListView *list)
{
    list->setGeometry(100, 100, 217, 106); // the list boxes' size
    list->show();
    if (!QTest::qWaitForWindowExposed(list))
        QTest::qFail("the list was not shown", __FILE__, __LINE__);
}

} // namespace

class TestLists : public ConfigureCase {
    Q_OBJECT
private Q_SLOTS:
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }
    void keysAndClicksLandAsInAListView_data();
    void keysAndClicksLandAsInAListView();
    void onlyTheRowsSeenAreAskedFor();
    void configureShowsTheLastUsedItemFromItsFirstFrame();
    void theLauncherShowsTheLastUsedItemWhenItsListTakesTheFocus();
    void eachWindowLaysItsListOutOnce();
    void configureOpenedFromTheLauncherLaysItsListOutOnce();
    void aListFilledFromAnotherKeepsItsOwnItems();
};

// The toolkit's own list view, laying out every row, is the measure of where each key
// and click lands and how far the list scrolls.
void TestLists::keysAndClicksLandAsInAListView_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys");
    QTest::newRow("shorter than the box") << 4 << 0 << "End PgUp PgDown Home Down Up";
    QTest::newRow("ten") << 10 << 0 << "PgDown PgDown PgUp End Up Up Up Up PgUp Home";
    QTest::newRow("hundred, from the middle")
        << 100 << 50 << "PgDown Down Down PgUp PgUp Up End PgUp Home PgDown";
    QTest::newRow("the most") << LaunchList::maxCount << 30000 << "PgDown End PgUp Home PgDown";
}

void TestLists::keysAndClicksLandAsInAListView()
{
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(QString, keys);
    CountingModel model(rows);
    QListView reference;
    reference.setUniformItemSizes(true);
    UniformListView view;
    const std::array<QListView *, 2> lists{&reference, &view};
    for (QListView *list : lists) {
        list->setModel(&model);
        showList(list);
        list->setCurrentIndex(model.index(start));
        list->scrollTo(list->currentIndex());
    }
    const auto same = [&](const QString &step) {
        const QString at = step + u':';
        QCOMPARE(at + QString::number(view.currentIndex().row()),
                 at + QString::number(reference.currentIndex().row()));
        QCOMPARE(at + QString::number(view.verticalScrollBar()->value()),
                 at + QString::number(reference.verticalScrollBar()->value()));
        QCOMPARE(view.verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
        if (reference.verticalScrollBar()->maximum() > 0) // a page of a list that scrolls
            QCOMPARE(view.verticalScrollBar()->pageStep(), reference.verticalScrollBar()->pageStep());
        QCOMPARE(view.visualRect(view.currentIndex()), reference.visualRect(reference.currentIndex()));
        for (const int y : {0, 15, 50, 103})
            QCOMPARE(view.indexAt(QPoint(20, y)), reference.indexAt(QPoint(20, y)));
    };
    same(QStringLiteral("shown"));
    for (const QString &key : keys.split(u' ')) {
        if (QTest::currentTestFailed())
            return;
        for (QListView *list : lists)
            QTest::keyClick(list, QKeySequence::fromString(key)[0].key());
        same(key);
    }
    for (QListView *list : lists)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 50));
    same(QStringLiteral("click"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(view.currentIndex().isValid());
    QCOMPARE(view.selectionModel()->selectedRows(), QModelIndexList{view.currentIndex()});
}

void TestLists::onlyTheRowsSeenAreAskedFor()
{
    const int rows = LaunchList::maxCount;
    const auto askedToShowAndPage = [rows](QListView &list) {
        CountingModel model(rows);
        list.setModel(&model);
        showList(&list);
        list.setFocus();
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_PageDown})
            QTest::keyClick(&list, key);
        list.scrollTo(model.index(rows / 2), QAbstractItemView::PositionAtCenter);
        list.repaint();
        const int asked = model.asked;
        list.setModel(nullptr);
        return asked;
    };
    QListView reference;
    reference.setUniformItemSizes(true);
    // The count sees a layout of every row...
    QVERIFY(askedToShowAndPage(reference) > rows);
    // ...and here only the rows painted and moved over.
    UniformListView view;
    const int asked = askedToShowAndPage(view);
    QVERIFY2(asked < 1000, qPrintable(QString::number(asked)));
}

void TestLists::configureShowsTheLastUsedItemFromItsFirstFrame()
{
    load(manyItems(LaunchList::maxCount));
    mCycle.gMainListIndex = 30000;
    mDialog = std::make_unique<frmConfigure>(mCycle, *mList, *mInit);
    QListView *list = mDialog->lstLaunchList;
    PaintRecorder painted(list);
    mDialog->show();
    QVERIFY(QTest::qWaitForWindowActive(mDialog.get()));
    QTRY_VERIFY(!painted.frames.empty());
    const int shown = wholeRowsShown(list);
    const PaintRecorder::Frame first = painted.frames.front();
    QCOMPARE(first.current, 30000);
    QVERIFY(first.currentInView);
    QCOMPARE(first.maximum, LaunchList::maxCount - shown);

    QTest::keyClick(list, Qt::Key_PageDown);
    QTRY_COMPARE(list->currentIndex().row(), 30000 + shown - 1);
    QTRY_VERIFY(currentInView(list));
    QTest::keyClick(list, Qt::Key_End);
    QTRY_COMPARE(list->currentIndex().row(), LaunchList::maxCount - 1);
    QTRY_VERIFY(currentInView(list));
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    for (const PaintRecorder::Frame &frame : painted.frames)
        QVERIFY(frame.currentInView);
}

void TestLists::theLauncherShowsTheLastUsedItemWhenItsListTakesTheFocus()
{
    mHome->writeIni(manyItems(LaunchList::maxCount));
    frmMain window(mCycle);
    mCycle.gMainListIndex = 30000; // as left by an earlier visit to the list
    QListView *list = window.lstMainLaunch;
    PaintRecorder painted(list);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!painted.frames.empty());
    QCOMPARE(painted.frames.back().maximum, LaunchList::maxCount - wholeRowsShown(list));
    painted.frames.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(window.focusWidget(), list);
    QTRY_VERIFY(!painted.frames.empty());
    QCOMPARE(window.listIndex(), 30000);
    for (const PaintRecorder::Frame &frame : painted.frames)
        QVERIFY(frame.current == 30000 && frame.currentInView);
    QTest::keyClick(list, Qt::Key_End);
    QTRY_COMPARE(window.listIndex(), LaunchList::maxCount - 1);
    QTRY_VERIFY(currentInView(list));
}

// Counted from the list's last change before the show to its first frame and what
// the toolkit had posted by then.
void TestLists::eachWindowLaysItsListOutOnce()
{
    load(manyItems(LaunchList::maxCount));
    const auto layoutsToShow = [](QWidget &window, QListView *list, const std::function<void()> &ahead) {
        CountingDelegate delegate;
        list->setItemDelegate(&delegate); // asks for a layout, as filling the list does
        ahead();
        const int before = delegate.sized;
        PaintRecorder painted(list);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) ||
            !QTest::qWaitFor([&painted] { return !painted.frames.empty(); }, 30000))
            return -1;
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const int layouts = delegate.sized - before;
        // The count sees a layout asked for.
        list->doItemsLayout();
        const bool counted = delegate.sized > before + layouts;
        window.hide();
        list->setItemDelegate(nullptr);
        return counted ? layouts : -1;
    };
    const auto nothing = [] {};
    // The windows' lists are the view whose rows are placed by their number.
    QVERIFY(qobject_cast<UniformListView *>(frmConfigure(mCycle, *mList, *mInit).lstLaunchList));
    QVERIFY(qobject_cast<UniformListView *>(frmMain(frmMain::Prepared{}).lstMainLaunch));
    mCycle.gMainListIndex = 30000;
    mDialog = std::make_unique<frmConfigure>(mCycle, *mList, *mInit);
    QCOMPARE(layoutsToShow(*mDialog, mDialog->lstLaunchList, nothing), 1);

    frmMain launcher(mCycle);
    QCOMPARE(layoutsToShow(launcher, launcher.lstMainLaunch, nothing), 1);

    // Laid out ahead while hidden, as the resident does: the show lays out nothing.
    frmMain prepared(frmMain::Prepared{});
    prepared.Form_Load(mCycle);
    QCOMPARE(layoutsToShow(prepared, prepared.lstMainLaunch, [&prepared] { prepared.layOutListAhead(); }), 0);
}

// Configure as the user opens it, modal over the launcher: its list's layouts counted
// from the list's polish, before its first show, to its first frame and what the
// toolkit had posted by then.
void TestLists::configureOpenedFromTheLauncherLaysItsListOutOnce()
{
    mHome->writeIni(manyItems(LaunchList::maxCount));
    frmMain launcher(mCycle);
    launcher.show();
    QVERIFY(QTest::qWaitForWindowActive(&launcher));
    mCycle.gMainListIndex = 30000;

    CountingDelegate delegate;
    std::unique_ptr<PaintRecorder> painted;
    struct PolishWatch final : QObject {
        std::function<void(QListView *)> polished;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *list = qobject_cast<QListView *>(watched);
            if (event->type() == QEvent::Polish && list && qobject_cast<frmConfigure *>(list->window()))
                polished(list);
            return false;
        }
    } watch;
    watch.polished = [&](QListView *list) {
        list->setItemDelegate(&delegate);
        painted = std::make_unique<PaintRecorder>(list);
    };
    qApp->installEventFilter(&watch);
    int layouts = -1;
    bool settled = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<frmConfigure *>(QApplication::activeModalWidget());
        if (!dialog || !painted || painted->frames.empty())
            return;
        if (!settled) { // once more, after what was posted by the first frame
            QCoreApplication::sendPostedEvents();
            settled = true;
            return;
        }
        layouts = delegate.sized;
        dialog->lstLaunchList->setItemDelegate(nullptr);
        dialog->close();
    });
    poll.start(10);
    launcher.cmdListSetup->click();
    qApp->removeEventFilter(&watch);
    QCOMPARE(layouts, 1);
}

// A window's list is filled from the one read ahead; they share their items until one
// of them changes.
void TestLists::aListFilledFromAnotherKeepsItsOwnItems()
{
    load(manyItems(3));
    LaunchList window;
    window.appendItemsOf(*mList);
    QCOMPARE(window.count(), 3);
    window.removeAt(0);
    QVERIFY(window.append({QStringLiteral("Four"), QStringLiteral("/bin/four"), QStringLiteral("/")}));
    mList->removeAt(2);
    QVERIFY(mList->append({QStringLiteral("Five"), QStringLiteral("/bin/five"), QStringLiteral("/")}));
    const auto descriptions = [](const LaunchList &list) {
        QStringList all;
        for (int i = 0; i < list.count(); ++i)
            all << list.description(i);
        return all;
    };
    QCOMPARE(descriptions(window), (QStringList{"Item 2", "Item 3", "Four"}));
    QCOMPARE(descriptions(*mList), (QStringList{"Item 1", "Item 2", "Five"}));
    QCOMPARE(window.at(2).program, QStringLiteral("/bin/four"));
}

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
