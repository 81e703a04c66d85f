/*
 * Shows a list whose rows share one height, so that places come from row numbers by arithmetic and
 * not from a stored layout. The vertical scroll bar's value is the top row's number;
 * verticalOffset turns it into pixels, and rowsBetween and visualRect carry that into painting,
 * hit testing, scrolling and selection. doItemsLayout forgets the remembered row size, rowSize
 * asks the delegate for it again, and updateGeometries sets the scroll ranges from it. The frame
 * is painted apart from the rows, through an image kept under a key of what it looks like.
 */
#include "ui/UniformListView.h"

#include "ui/FillUnder.h"
#include "ui/KeptScrollBar.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

UniformListView::UniformListView(QWidget *parent) : QListView(parent)
{
    setUniformItemSizes(true);
    // Set, not left to the style: the scroll bar's value is the top row's number.
    setVerticalScrollMode(ScrollPerItem);
    // The item view's own ties to its scroll bar are not moved to a new one.
    auto *bar = new KeptScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(bar);
    connect(bar, &QScrollBar::actionTriggered, this, &UniformListView::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &UniformListView::verticalScrollbarValueChanged);
}

// The paint that comes here is the view's own, its frame and corner; the viewport's reaches
// paintEvent through viewportEvent.
bool UniformListView::event(QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return QListView::event(event);
    paintFrame(static_cast<QPaintEvent *>(event));
    return true;
}

void UniformListView::paintFrame(QPaintEvent *event)
{
    const auto paintItself = [this, event] { QListView::event(event); };
    // With both scroll bars shown the frame's paint fills the corner between them too.
    const bool corner = horizontalScrollBar()->isVisible() && verticalScrollBar()->isVisible();
    // Without a fill the base paints the frame directly: when keeping is off, when the corner
    // shows, or when plainFillUnder finds no plain colour.
    const std::optional<QColor> fill = mKeepingFrame && !corner ? plainFillUnder(this) : std::nullopt;
    mDrewKeptFrame = false;
    if (!fill) {
        paintItself();
        return;
    }
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Holds what the frame's look depends on. Anything new that changes the look must join the
    // key, or an image made before the change would still match.
    const KeptFrame key{option.state,
                        option.direction,
                        frameStyle(),
                        lineWidth(),
                        midLineWidth(),
                        frameRect(),
                        size(),
                        option.palette.cacheKey(),
                        option.palette.currentColorGroup(),
                        font(),
                        style(),
                        fill->rgba(),
                        devicePixelRatioF()};
    mDrewKeptFrame = mKeptFrame.paintRedirected(this, event->region(), key, *fill, paintItself);
}

QPaintDevice *UniformListView::redirected(QPoint *offset) const
{
    // A painter opened on this view asks here where to draw, so while an image is being made the
    // base's frame paint lands in it instead of on the window.
    if (QPaintDevice *making = mKeptFrame.redirection(offset))
        return making;
    return QListView::redirected(offset);
}

// Zero without a model or columns. Callers check this count before rowIndex, which needs a model.
int UniformListView::rowCount() const
{
    return model() && model()->columnCount(rootIndex()) > 0 ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex UniformListView::rowIndex(int row) const
{
    return model()->index(row, modelColumn(), rootIndex());
}

QSize UniformListView::rowSize() const
{
    // The size stays remembered until doItemsLayout clears it. While there is no row or delegate
    // to ask, it stays invalid and the next call tries again.
    if (!mRowSize.isValid() && rowCount() > 0 && itemDelegate()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = rowIndex(0);
        mRowSize = itemDelegateForIndex(first)->sizeHint(option, first);
    }
    return mRowSize;
}

int UniformListView::rowWidth() const
{
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return viewport()->width();
    // A row is at least as wide as the viewport, so a click or selection right of a short text
    // still meets the row.
    return std::max(rowSize().width(), viewport()->width());
}

// At least 1 even when the viewport is lower than one row, so that paging and scrollTo still have
// a row to work with.
int UniformListView::wholeRowsShown() const { return std::max(1, viewport()->height() / rowHeight()); }

// Gives the first and last row touched by two viewport heights, both inclusive; first > last means
// none. With 16-pixel rows and row 3 on top, pixels 0 to 39 become 48 to 87 and give rows 3 to 5.
// Only last is held to the row count, so a span below the final row comes out empty.
std::pair<int, int> UniformListView::rowsBetween(int top, int bottom) const
{
    const int height = rowHeight();
    const int first = std::max(0, top + verticalOffset()) / height;
    const int lastPixel = bottom + verticalOffset();
    // Division rounds towards zero, so a pixel just above the list would count as row 0 without
    // the test for negatives.
    const int last = lastPixel < 0 ? -1 : std::min(rowCount() - 1, lastPixel / height);
    return {first, last};
}

// The base's layout visits every row; here a layout is asking the first row its size.
void UniformListView::doItemsLayout()
{
    // Cleared before the base call, which runs updateGeometries and so asks for the new size.
    mRowSize = QSize();
    QAbstractItemView::doItemsLayout(); // ends a layout still pending, sets the scroll bars
}

void UniformListView::updateGeometries()
{
    const int rows = rowCount();
    if (geometry().isEmpty() || rows == 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        const int shown = viewport()->height() / rowHeight();
        verticalScrollBar()->setSingleStep(1);
        verticalScrollBar()->setPageStep(shown);
        // The highest value puts the last row whole at the bottom: 10 rows with 4 shown scroll
        // from 0 to 6. When not even one row fits, the last row can still be brought to the top.
        verticalScrollBar()->setRange(0, rows > shown ? rows - std::max(1, shown) : 0);
        horizontalScrollBar()->setSingleStep(rowSize().width());
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setRange(0, rowWidth() - viewport()->width());
    }
    QAbstractItemView::updateGeometries();
}

int UniformListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int UniformListView::verticalOffset() const { return verticalScrollBar()->value() * rowHeight(); }

void UniformListView::scrollContentsBy(int dx, int dy)
{
    // The bar counts in rows, so dy does too: going from value 3 to 5 gives -2, which moves
    // 16-pixel rows by -32.
    QAbstractItemView::scrollContentsBy(dx, dy * rowHeight());
}

QRect UniformListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn())
        return {};
    // In viewport coordinates, and possibly outside the viewport: with row 3 on top and 16-pixel
    // rows, row 5 starts at 32 and row 2 at -16.
    return {-horizontalOffset(), index.row() * rowHeight() - verticalOffset(), rowWidth(), rowHeight()};
}

QModelIndex UniformListView::indexAt(const QPoint &point) const
{
    const auto [first, last] = rowsBetween(point.y(), point.y());
    if (first > last)
        return {};
    const QModelIndex index = rowIndex(first);
    // The row was found from the height alone; this drops points to the left or right of it.
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void UniformListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    // A row wider than the viewport fails this test even when its full height shows. The switch
    // then leaves top as it is, and nothing scrolls sideways.
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    const int row = index.row();
    // The rows that end at this one and fit whole, fewer at the top of the list.
    const int upTo = std::min(wholeRowsShown(), row + 1);
    int top = verticalScrollBar()->value();
    switch (hint) {
    case EnsureVisible:
        // With 4 whole rows shown, going down to row 9 makes row 6 the top, so that row 9 is the
        // last whole one.
        if (rect.top() < area.top())
            top = row;
        else if (rect.bottom() > area.bottom())
            top = row - upTo + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - upTo + 1;
        break;
    case PositionAtCenter:
        top = row - upTo / 2;
        break;
    }
    // The bar holds the value to its range, so a top too near the end of the list is drawn back.
    verticalScrollBar()->setValue(top);
}

QModelIndex UniformListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, whichever key was pressed goes to the first row.
    if (!current.isValid())
        return rowIndex(0);
    // A page keeps the row at its far edge in view, as a list box's does.
    const int page = std::max(1, wholeRowsShown() - 1);
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        return current;
    }
    // Steps and pages past either end stop at the first or last row.
    return rowIndex(std::clamp(row, 0, rows - 1));
}

void UniformListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    const QRect normal = rect.normalized();
    const auto [first, last] = rowsBetween(normal.top(), normal.bottom());
    // The sideways test is made in the row's own coordinates, with the horizontal scroll added
    // back.
    if (first <= last && normal.right() + horizontalOffset() >= 0 &&
        normal.left() + horizontalOffset() < rowWidth())
        selection.select(rowIndex(first), rowIndex(last));
    // Sent even when the rectangle meets no row, so that a command that clears still empties the
    // selection.
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        // A range's rows are consecutive, so its top and bottom rectangles united cover those
        // between without visiting them.
        const QRect rect = visualRect(rowIndex(range.top())).united(visualRect(rowIndex(range.bottom())));
        region += rect.intersected(area);
    }
    return region;
}

void UniformListView::paintEvent(QPaintEvent *event)
{
    const auto [first, last] = rowsBetween(event->rect().top(), event->rect().bottom());
    if (first > last || !itemDelegate())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // One option serves all the rows, so each starts again from this state and does not inherit
    // the selection or focus of the row before.
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        // In an enabled view each row follows its model flags. The colour group is set both ways,
        // since it would otherwise carry over from a disabled row to the next.
        if (state & QStyle::State_Enabled) {
            const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
            option.state.setFlag(QStyle::State_Enabled, enabled);
            option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
        }
        option.state.setFlag(QStyle::State_HasFocus, focus && index == current);
        if (alternatingRowColors()) {
            option.features.setFlag(QStyleOptionViewItem::Alternate, row % 2 == 1);
            QStyleOptionViewItem background = option;
            // The row's background is drawn unselected, which leaves the selection's look to the
            // delegate.
            background.state &= ~QStyle::State_Selected;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &background, &painter, this);
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

// The base tells a screen reader of a row by its place in a layout this view does not
// make; with every row shown, the row's place is its number.
void UniformListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        const auto tell = [this](const QItemSelection &rows, QAccessible::Event what) {
            if (rows.isEmpty() || !rows.constFirst().isValid())
                return;
            QAccessibleEvent event(this, what);
            // One event goes out for each kind of change, naming the top row of its first range.
            event.setChild(rows.constFirst().top());
            QAccessible::updateAccessibility(&event);
        };
        tell(selected, QAccessible::SelectionAdd);
        tell(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void UniformListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The focus is told only while the view has it, so a current row changed from elsewhere does
    // not draw a reader here.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}
