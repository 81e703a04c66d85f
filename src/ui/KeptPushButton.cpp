/*
 * Paints the button from its kept image when keeping is on and a plain colour lies under it, and
 * as an ordinary QPushButton otherwise.
 */
#include "ui/KeptPushButton.h"

#include "ui/FillUnder.h"

#include <QPaintEvent>

void KeptPushButton::paintEvent(QPaintEvent *event)
{
    const std::optional<QColor> fill = plainFillUnder(this);
    if (!mKeeping || !fill) {
        mDrewKept = false;
        QPushButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    // Values follow the order of Kept's members; the icon counts by its cache key, so a replaced
    // icon makes a new image.
    const Kept key{option.text,
                   option.state,
                   option.features,
                   size(),
                   option.palette.cacheKey(),
                   option.palette.currentColorGroup(),
                   font(),
                   option.icon.cacheKey(),
                   fill->rgba(),
                   devicePixelRatioF()};
    mDrewKept = mKept.paint(this, event->region(), key, *fill, [&option](QStylePainter &painter) {
        painter.drawControl(QStyle::CE_PushButton, option);
    });
}
