#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QStylePainter>
#include <QWidget>

/// Starts a painter on image as a painter begun on widget itself starts (its font, pen,
/// background and direction), so the style draws into the image what it would draw on
/// the widget.
void beginPainterAsOn(QStylePainter &painter, QImage &image, QWidget *widget);

/// A control's look as its style draws it, kept as an image while Key (everything the
/// style draws it from) is unchanged, so that a window shown again draws it without
/// laying its text out again.
template <typename Key> class KeptImage {
public:
    /// Draws the image for key into the widget's region, made anew on fill by draw
    /// (given a painter begun as on the widget) when the key changed. True when the
    /// image was the kept one.
    template <typename Draw>
    bool paint(QWidget *widget, const QRegion &region, const Key &key, const QColor &fill, Draw draw)
    {
        const bool kept = !mImage.isNull() && key == mKey;
        if (!kept) {
            const qreal ratio = widget->devicePixelRatioF();
            QImage image(widget->size() * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(fill);
            QStylePainter painter;
            beginPainterAsOn(painter, image, widget);
            draw(painter);
            painter.end();
            mImage = image;
            mKey = key;
        }
        QPainter onWidget(widget);
        onWidget.setClipRegion(region);
        onWidget.drawImage(0, 0, mImage);
        return kept;
    }

private:
    Key mKey{};
    QImage mImage;
};
