#pragma once

#include <QListView>

#include <utility>

/// A list box's view: every row has the first row's height, so where a row is
/// follows from its number. Nothing is laid out ahead of painting; the scroll range,
/// End, Page Down and a row scrolled into view are right from the first frame, and a
/// list of 32,767 rows shows as quickly as one of ten. Rows scroll one at a time, as
/// a list box's do. Hidden rows and icon mode are not supported.
class UniformListView final : public QListView {
    Q_OBJECT
public:
    explicit UniformListView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    int rowCount() const;
    QModelIndex rowIndex(int row) const;
    /// The first row's size hint, asked for once per layout.
    QSize rowSize() const;
    int rowHeight() const { return rowSize().height() > 0 ? rowSize().height() : 1; }
    int rowWidth() const;
    /// The rows the viewport shows whole, at least one.
    int wholeRowsShown() const;
    /// The rows from the one at viewport height top to the one at bottom, clipped to
    /// the list; first > last when none is there.
    std::pair<int, int> rowsBetween(int top, int bottom) const;

    mutable QSize mRowSize;
};
