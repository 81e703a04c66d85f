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

/// Copies image onto widget over region, one copy per rectangle of it: under a clip of
/// one rectangle the raster engine copies the pixels straight, where under a clip of
/// many it blends them span by span on its thread pool, which costs more to wake than
/// the copy itself.
void blitOnto(QWidget *widget, const QRegion &region, const QImage &image);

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
        const bool kept = holds(key);
        if (!kept) {
            QImage image = blank(widget, fill);
            QStylePainter painter;
            beginPainterAsOn(painter, image, widget);
            draw(painter);
            painter.end();
            keep(key, image);
        }
        blitOnto(widget, region, mImage);
        return kept;
    }

    /// Draws the image for key into the widget's region, made anew on fill when the key
    /// changed by paintItself: the widget's own paint, whose painters begin on the image
    /// while it is made (the widget's redirected() answers redirection()). True when
    /// the image was the kept one. A painter shared with the widget's caller (a render
    /// onto another painter) is not redirected: that paint drew on the widget itself,
    /// and nothing is kept of it.
    template <typename PaintItself>
    bool paintRedirected(QWidget *widget, const QRegion &region, const Key &key, const QColor &fill,
                         PaintItself paintItself)
    {
        if (holds(key)) {
            blitOnto(widget, region, mImage);
            return true;
        }
        QImage image = blank(widget, fill);
        mMaking = &image;
        mRedirected = false;
        paintItself();
        mMaking = nullptr;
        if (!mRedirected) {
            mImage = QImage();
            return false;
        }
        keep(key, image);
        blitOnto(widget, region, mImage);
        return false;
    }

    /// The image being made by paintRedirected, for the widget's redirected(); null
    /// otherwise.
    QPaintDevice *redirection(QPoint *offset) const
    {
        if (!mMaking)
            return nullptr;
        mRedirected = true;
        *offset = QPoint();
        return mMaking;
    }

private:
    bool holds(const Key &key) const { return !mImage.isNull() && key == mKey; }

    static QImage blank(const QWidget *widget, const QColor &fill)
    {
        const qreal ratio = widget->devicePixelRatioF();
        QImage image(widget->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(fill);
        return image;
    }

    void keep(const Key &key, const QImage &image)
    {
        mImage = image;
        mKey = key;
    }

    Key mKey{};
    QImage mImage;
    QImage *mMaking = nullptr;
    mutable bool mRedirected = false;
};
