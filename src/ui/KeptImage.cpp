/*
 * Sets up painting into a kept image and copies that image back onto its widget.
 */
#include "ui/KeptImage.h"

void beginPainterAsOn(QStylePainter &painter, QImage &image, QWidget *widget)
{
    painter.begin(&image, widget);
    painter.setFont(widget->font());
    painter.setPen(QPen(widget->palette().brush(widget->foregroundRole()), 1));
    painter.setBackground(widget->palette().brush(widget->backgroundRole()));
    painter.setLayoutDirection(widget->layoutDirection());
}

void blitOnto(QWidget *widget, const QRegion &region, const QImage &image)
{
    QPainter painter(widget);
    for (const QRect &rect : region) {
        // Each clip replaces the last, so the whole image drawn at the origin changes only this
        // rectangle.
        painter.setClipRect(rect);
        painter.drawImage(0, 0, image);
    }
}
