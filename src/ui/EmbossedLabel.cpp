/*
 * Paints a caption as three offset copies of its text, either directly or through a kept image.
 * The image is used only when keeping is on and a plain fill colour is found behind the label.
 */
#include "ui/EmbossedLabel.h"

#include "ui/FillUnder.h"
#include "ui/SystemColours.h"

#include <QPaintEvent>
#include <QPainter>

EmbossedLabel::EmbossedLabel(const QString &text, const QFont &font, const QRect &topCopy, int step,
                             QWidget *parent)
    : QLabel(text, parent), mStep(step)
{
    // Grows the label by one step on every side to make room for both shadows: a 100 by 20 topCopy
    // with step 2 gives 104 by 24.
    setGeometry(topCopy.adjusted(-step, -step, step, step));
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void EmbossedLabel::paintEvent(QPaintEvent *event)
{
    const std::optional<QColor> fill = plainFillUnder(this);
    mDrewKept = false;
    if (!mKeeping || !fill) {
        QPainter painter(this);
        drawCopies(painter);
        return;
    }
    const Kept key{text(), font(), size(), fill->rgba(), devicePixelRatioF()};
    mDrewKept = mKept.paint(this, event->region(), key, *fill,
                            [this](QStylePainter &painter) { drawCopies(painter); });
}

void EmbossedLabel::drawCopies(QPainter &painter) const
{
    painter.setFont(font());
    // Bottom to top: the white copy, the dark grey one, the text in the window's grey.
    const struct {
        QColor colour;
        int offset;
    } copies[] = {{QColor(255, 255, 255), 0}, {QColor(128, 128, 128), 2 * mStep}, {kWindowGrey, mStep}};
    // Shrinks back to topCopy's size, so the copy offset by one step lands exactly on topCopy.
    const QRect box = QRect(QPoint(0, 0), size()).adjusted(0, 0, -2 * mStep, -2 * mStep);
    for (const auto &copy : copies) {
        painter.setPen(copy.colour);
        painter.drawText(box.translated(copy.offset, copy.offset), Qt::AlignCenter, text());
    }
}
