#pragma once

#include "ui/KeptImage.h"

#include <QFont>

#include <QPushButton>
#include <QStyleOptionButton>

/// A command button drawn from an image kept of it while what the style draws it from
/// (its caption, state, default-button frame, focus, size, font, colours and the
/// screen's pixel ratio) is unchanged: a window shown again draws its buttons without
/// laying their captions out again. The image is made on the plain fill under it; on
/// any other background it paints itself afresh.
class KeptPushButton final : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    /// Off, the button paints itself afresh each time, as a plain one.
    void setKeeping(bool keeping) { mKeeping = keeping; }
    /// Whether the last paint drew the kept image.
    bool drewKept() const { return mDrewKept; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Kept {
        QString text;
        QStyle::State state;
        QStyleOptionButton::ButtonFeatures features;
        QSize size;
        qint64 palette = 0;
        QPalette::ColorGroup group = QPalette::Active;
        QFont font;
        qint64 icon = 0;
        QRgb background = 0;
        qreal ratio = 0;
        bool operator==(const Kept &) const = default;
    };
    bool mKeeping = true;
    bool mDrewKept = false;
    KeptImage<Kept> mKept;
};
