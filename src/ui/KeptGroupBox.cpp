#include "ui/KeptGroupBox.h"

#include "ui/FillUnder.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStylePainter>

void KeptGroupBox::paintEvent(QPaintEvent *event)
{
    const std::optional<QColor> fill = plainFillUnder(this);
    mDrewKept = false;
    if (!mKeeping || !fill) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    const Kept key{option.text,
                   option.state,
                   option.subControls,
                   size(),
                   option.palette.cacheKey(),
                   option.palette.currentColorGroup(),
                   font().key(),
                   fill->rgba(),
                   ratio};
    mDrewKept = !mImage.isNull() && key == mKey;
    if (!mDrewKept) {
        QImage image(size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(*fill);
        QStylePainter painter;
        painter.begin(&image, this);
        // As a painter begun on the box itself starts.
        painter.setFont(font());
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.setLayoutDirection(layoutDirection());
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        painter.end();
        mImage = image;
        mKey = key;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, mImage);
}
