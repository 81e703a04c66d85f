#include "ui/KeptPushButton.h"

#include "ui/FillUnder.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStylePainter>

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
    const qreal ratio = devicePixelRatioF();
    const Kept key{option.text,
                   option.state,
                   option.features,
                   size(),
                   option.palette.cacheKey(),
                   option.palette.currentColorGroup(),
                   font().key(),
                   option.icon.cacheKey(),
                   fill->rgba(),
                   ratio};
    mDrewKept = !mImage.isNull() && key == mKey;
    if (!mDrewKept) {
        QImage image(size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(*fill);
        QStylePainter painter;
        painter.begin(&image, this);
        // As a painter begun on the button itself starts.
        painter.setFont(font());
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.setLayoutDirection(layoutDirection());
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.end();
        mImage = image;
        mKey = key;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, mImage);
}
