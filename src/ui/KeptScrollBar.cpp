/*
 * Paints the scroll bar from a kept image only while it is not pressed, dragged or hovered and
 * lies over a plain colour. The mouse and hide handlers maintain mPressed, which paintEvent reads.
 * On a changed key, QScrollBar's own paint runs with its painter sent to the image through
 * redirected().
 */
#include "ui/KeptScrollBar.h"

#include "ui/FillUnder.h"

#include <QMouseEvent>
#include <QPaintEvent>

void KeptScrollBar::paintEvent(QPaintEvent *event)
{
    const bool hovered = testAttribute(Qt::WA_Hover) && underMouse();
    const std::optional<QColor> fill =
        mKeeping && !mPressed && !isSliderDown() && !hovered ? plainFillUnder(this) : std::nullopt;
    mDrewKept = false;
    if (!fill) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Position and range are in the key, so a scrolled bar is drawn anew.
    const Kept key{option.state,
                   option.direction,
                   option.rect.size(),
                   option.palette.cacheKey(),
                   option.palette.currentColorGroup(),
                   font(),
                   style(),
                   option.orientation,
                   option.minimum,
                   option.maximum,
                   option.sliderPosition,
                   option.sliderValue,
                   option.singleStep,
                   option.pageStep,
                   option.upsideDown,
                   fill->rgba(),
                   devicePixelRatioF()};
    mDrewKept = mKept.paintRedirected(this, event->region(), key, *fill,
                                      [this, event] { QScrollBar::paintEvent(event); });
}

QPaintDevice *KeptScrollBar::redirected(QPoint *offset) const
{
    if (QPaintDevice *making = mKept.redirection(offset))
        return making;
    return QScrollBar::redirected(offset);
}

// The bar draws the part pressed sunken, from where it was pressed: not kept.
void KeptScrollBar::mousePressEvent(QMouseEvent *event)
{
    // Set before the base handler, so a paint it sets off already sees the press.
    mPressed = true;
    QScrollBar::mousePressEvent(event);
}

void KeptScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollBar::mouseReleaseEvent(event);
    // With two buttons down, releasing one leaves mPressed true until the other goes up.
    mPressed = event->buttons() != Qt::NoButton;
}

void KeptScrollBar::hideEvent(QHideEvent *event)
{
    QScrollBar::hideEvent(event);
    // A bar hidden mid-press starts unpressed when shown again, even if no release arrived.
    mPressed = false;
}
