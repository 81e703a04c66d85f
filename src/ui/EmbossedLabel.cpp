#include "ui/EmbossedLabel.h"

#include "ui/SystemColours.h"

#include <QPaintEvent>
#include <QPainter>

EmbossedLabel::EmbossedLabel(const QString &text, const QFont &font, const QRect &topCopy, int step,
                             QWidget *parent)
    : QLabel(text, parent), mStep(step)
{
    setGeometry(topCopy.adjusted(-step, -step, step, step));
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void EmbossedLabel::paintEvent(QPaintEvent *)
{
    // Made again only when what it shows changed: its size, text, font or the screen's
    // pixel ratio.
    const qreal ratio = devicePixelRatioF();
    if (mImage.isNull() || mImage.devicePixelRatio() != ratio || mImage.size() != size() * ratio ||
        mImage.text(QStringLiteral("text")) != text() ||
        mImage.text(QStringLiteral("font")) != font().toString())
        mImage = embossed();
    QPainter(this).drawImage(0, 0, mImage);
}

QImage EmbossedLabel::embossed() const
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    image.setText(QStringLiteral("text"), text());
    image.setText(QStringLiteral("font"), font().toString());
    QPainter painter(&image);
    painter.setFont(font());
    // Bottom to top: the white copy, the dark grey one, the text in the window's grey.
    const struct {
        QColor colour;
        int offset;
    } copies[] = {{QColor(255, 255, 255), 0}, {QColor(128, 128, 128), 2 * mStep}, {kWindowGrey, mStep}};
    const QRect box = QRect(QPoint(0, 0), size()).adjusted(0, 0, -2 * mStep, -2 * mStep);
    for (const auto &copy : copies) {
        painter.setPen(copy.colour);
        painter.drawText(box.translated(copy.offset, copy.offset), Qt::AlignCenter, text());
    }
    return image;
}
