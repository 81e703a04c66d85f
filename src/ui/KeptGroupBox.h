#pragma once

#include "ui/KeptImage.h"

#include <QFont>
#include <QGroupBox>

#include <QStyleOptionGroupBox>

/// A group box drawn from an image kept of its frame and caption while what the
/// style draws them from (caption, state, size, font, colours and the screen's pixel
/// ratio) is unchanged: a window shown again draws it without laying its caption out
/// again. The image is made on the plain fill under it; on any other background it
/// paints itself afresh.
class KeptGroupBox final : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    /// Off, the box paints itself afresh each time, as a plain one.
    void setKeeping(bool keeping) { mKeeping = keeping; }
    /// Whether the last paint drew the kept image.
    bool drewKept() const { return mDrewKept; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Kept {
        QString text;
        QStyle::State state;
        QStyle::SubControls subControls;
        QSize size;
        qint64 palette = 0;
        QPalette::ColorGroup group = QPalette::Active;
        QFont font;
        QRgb background = 0;
        qreal ratio = 0;
        bool operator==(const Kept &) const = default;
    };
    bool mKeeping = true;
    bool mDrewKept = false;
    KeptImage<Kept> mKept;
};
