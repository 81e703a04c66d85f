#pragma once

#include "ui/KeptImage.h"

#include <QFont>
#include <QLabel>
#include <QMargins>

/// A label of plain text drawn from an image kept of it while what it is drawn from
/// (its text, alignment, wrapping, margins, frame, size, font, colours, state and the
/// screen's pixel ratio) is unchanged: a window shown again draws it without laying
/// its text out again. The image is the label's own paint, made on the plain fill under
/// it; a label of rich or selectable text, a picture, a buddy's access key, or one on any
/// other background paints itself afresh.
class KeptLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    /// Off, the label paints itself afresh each time, as a plain one.
    void setKeeping(bool keeping) { mKeeping = keeping; }
    /// Whether the last paint drew the kept image.
    bool drewKept() const { return mDrewKept; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QPaintDevice *redirected(QPoint *offset) const override;

private:
    bool keepable() const;

    struct Kept {
        QString text;
        Qt::Alignment alignment;
        bool wordWrap = false;
        int indent = 0;
        int margin = 0;
        QMargins contents;
        int frameStyle = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        QRect frame;
        QSize size;
        qint64 palette = 0;
        QPalette::ColorGroup group = QPalette::Active;
        QPalette::ColorRole role = QPalette::NoRole;
        bool enabled = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QFont font;
        const QStyle *style = nullptr;
        QRgb background = 0;
        qreal ratio = 0;
        bool operator==(const Kept &) const = default;
    };
    bool mKeeping = true;
    bool mDrewKept = false;
    KeptImage<Kept> mKept;
};
