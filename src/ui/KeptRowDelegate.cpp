/*
 * Paints list rows from images held per row number, falling back to QStyledItemDelegate unless the
 * painter draws, at most shifted, onto a viewport filled with one solid colour. A row's stored key
 * is compared with one built from the current option, and its image is redrawn on a mismatch. Hit
 * or miss, the row then reaches the view as one image copy.
 */
#include "ui/KeptRowDelegate.h"

#include <QAbstractScrollArea>
#include <QPainter>

namespace {

// A list shows about eight rows at once; many more kept are rows long scrolled past,
// each some 12 KB of image at the usual size.
constexpr int kMostKept = 32;

} // namespace

void KeptRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
    const QWidget *viewport = view ? view->viewport() : nullptr;
    // Only a plain copy onto the view's own filled background gives the same pixels.
    if (!viewport || !viewport->autoFillBackground() || painter->device() != viewport ||
        painter->transform().type() > QTransform::TxTranslate) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QBrush fill = viewport->palette().brush(viewport->backgroundRole());
    if (fill.style() != Qt::SolidPattern) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatioF();
    const Kept key{index.data(Qt::DisplayRole).toString(),
                   option.state,
                   option.features,
                   option.rect.size(),
                   option.palette.cacheKey(),
                   option.palette.currentColorGroup(),
                   option.font,
                   ratio,
                   fill.color().rgba()};
    auto found = mRows.find(index.row());
    if (found == mRows.end() || !(found->key == key)) {
        // With 32 rows held, the next miss empties the lot, even when it only replaces a row
        // already there; dropped rows are made again when next painted.
        if (mRows.size() >= kMostKept)
            mRows.clear();
        // Sized in device pixels: a 200 by 20 row at ratio 1.5 gets a 300 by 30 image.
        QImage image(option.rect.size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(fill.color());
        QPainter imagePainter(&image);
        imagePainter.setFont(painter->font());
        imagePainter.setPen(painter->pen());
        imagePainter.setBrush(painter->brush());
        imagePainter.setRenderHints(painter->renderHints());
        // The base paints at option.rect: a row at (0, 40) is shifted up by 40 to land at the
        // image's origin.
        imagePainter.translate(-option.rect.topLeft());
        QStyledItemDelegate::paint(&imagePainter, option, index);
        imagePainter.end();
        found = mRows.insert(index.row(), Row{key, image});
    }
    painter->drawImage(option.rect.topLeft(), found->image);
}
