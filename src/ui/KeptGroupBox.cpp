/*
 * Paints the group box through a kept image when keeping is on and a plain colour lies under it,
 * and through QGroupBox otherwise.
 */
#include "ui/KeptGroupBox.h"

#include "ui/FillUnder.h"

#include <QPaintEvent>

void KeptGroupBox::paintEvent(QPaintEvent *event)
{
    const std::optional<QColor> fill = plainFillUnder(this);
    // Cleared first, so drewKept() answers false after a plain paint.
    mDrewKept = false;
    if (!mKeeping || !fill) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The image is opaque, so a changed fill must also miss.
    const Kept key{option.text,
                   option.state,
                   option.subControls,
                   size(),
                   option.palette.cacheKey(),
                   option.palette.currentColorGroup(),
                   font(),
                   fill->rgba(),
                   devicePixelRatioF()};
    mDrewKept = mKept.paint(this, event->region(), key, *fill, [&option](QStylePainter &painter) {
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    });
}
