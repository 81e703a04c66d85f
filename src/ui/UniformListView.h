#pragma once

#include "ui/KeptImage.h"

#include <QFont>
#include <QListView>

#include <utility>

/// A list box's view: every row has the first row's height, so where a row is
/// follows from its number. Nothing is laid out ahead of painting; the scroll range,
/// End, Page Down and a row scrolled into view are right from the first frame, and a
/// list of 32,767 rows shows as quickly as one of ten. Rows scroll one at a time, as
/// a list box's do. Hidden rows and icon mode are not supported. Its frame and its
/// vertical scroll bar are drawn from images kept of them while what they are drawn
/// from is unchanged.
class UniformListView final : public QListView {
    Q_OBJECT
public:
    explicit UniformListView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;
    /// Off, the frame paints itself afresh each time, as a plain list's.
    void setKeepingFrame(bool keeping) { mKeepingFrame = keeping; }
    /// Whether the frame's last paint drew the kept image.
    bool drewKeptFrame() const { return mDrewKeptFrame; }

protected:
    bool event(QEvent *event) override;
    QPaintDevice *redirected(QPoint *offset) const override;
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

    /// The frame's paint, from the kept image where the plain fill under the list
    /// shows between its parts.
    void paintFrame(QPaintEvent *event);

    struct KeptFrame {
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int frameStyle = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        QRect frame;
        QSize size;
        qint64 palette = 0;
        QPalette::ColorGroup group = QPalette::Active;
        QFont font;
        const QStyle *style = nullptr;
        QRgb background = 0;
        qreal ratio = 0;
        bool operator==(const KeptFrame &) const = default;
    };
    mutable QSize mRowSize;
    bool mKeepingFrame = true;
    bool mDrewKeptFrame = false;
    KeptImage<KeptFrame> mKeptFrame;
};
