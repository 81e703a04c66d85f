#include "ui/KeptImage.h"

void beginPainterAsOn(QStylePainter &painter, QImage &image, QWidget *widget)
{
    painter.begin(&image, widget);
    painter.setFont(widget->font());
    painter.setPen(QPen(widget->palette().brush(widget->foregroundRole()), 1));
    painter.setBackground(widget->palette().brush(widget->backgroundRole()));
    painter.setLayoutDirection(widget->layoutDirection());
}
