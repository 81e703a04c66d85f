#pragma once

#include "ui/KeptImage.h"

#include <QFont>
#include <QScrollBar>
#include <QStyleOptionSlider>

/// A scroll bar drawn from an image kept of it while its whole style option (range,
/// position, steps, orientation, state, size, font, colours) and the screen's pixel
/// ratio are unchanged: a list shown again draws its scroll bar without the style
/// drawing it again. The image is the bar's own paint, made on the plain fill under
/// it. While a mouse button is down on it, or the pointer is over a bar that shows
/// where it hovers, or on any other background, it paints itself afresh: those looks
/// come from state the bar does not tell.
class KeptScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;
    /// Off, the bar paints itself afresh each time, as a plain one.
    void setKeeping(bool keeping) { mKeeping = keeping; }
    /// Whether the last paint drew the kept image.
    bool drewKept() const { return mDrewKept; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QPaintDevice *redirected(QPoint *offset) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Kept {
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize size;
        qint64 palette = 0;
        QPalette::ColorGroup group = QPalette::Active;
        QFont font;
        const QStyle *style = nullptr;
        Qt::Orientation orientation = Qt::Vertical;
        int minimum = 0;
        int maximum = 0;
        int sliderPosition = 0;
        int sliderValue = 0;
        int singleStep = 0;
        int pageStep = 0;
        bool upsideDown = false;
        QRgb background = 0;
        qreal ratio = 0;
        bool operator==(const Kept &) const = default;
    };
    bool mKeeping = true;
    bool mDrewKept = false;
    bool mPressed = false;
    KeptImage<Kept> mKept;
};
