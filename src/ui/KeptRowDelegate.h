#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>

/// Draws a list row as the toolkit's delegate does, from an image of it kept while the
/// row's text, state, size, font, colours and the screen's pixel ratio are unchanged:
/// a window shown again draws its rows without laying their text out again. The
/// image is made on the view's own background, which is under every row it paints.
class KeptRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    /// How many rows' images are kept.
    int keptRows() const { return static_cast<int>(mRows.size()); }

private:
    struct Kept {
        QString text;
        QStyle::State state;
        QStyleOptionViewItem::ViewItemFeatures features;
        QSize size;
        qint64 palette = 0;
        QPalette::ColorGroup group = QPalette::Active;
        QFont font;
        qreal ratio = 0;
        QRgb background = 0;
        bool operator==(const Kept &) const = default;
    };
    struct Row {
        Kept key;
        QImage image;
    };
    mutable QHash<int, Row> mRows;
};
