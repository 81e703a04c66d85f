#pragma once

#include "ui/KeptImage.h"

#include <QFont>
#include <QLabel>

/// A caption that looks pressed into the window: its text in the window's grey, with
/// a white copy one step up and left and a dark grey copy one step down and right
/// under it. The three are painted once, on the plain fill under the label, into an
/// image that each paint then copies while its text, font, size, that fill and the
/// screen's pixel ratio are unchanged, so a show draws no text again; on any other
/// background it paints them afresh. It is one label to a screen reader, read by its
/// text.
class EmbossedLabel final : public QLabel {
    Q_OBJECT
public:
    /// topCopy: the place of the text in the window's grey; step: how far each shadow
    /// copy lies from it, in pixels. The label covers the three.
    EmbossedLabel(const QString &text, const QFont &font, const QRect &topCopy, int step, QWidget *parent);
    /// Off, the label paints its three copies afresh each time.
    void setKeeping(bool keeping) { mKeeping = keeping; }
    /// Whether the last paint drew the kept image.
    bool drewKept() const { return mDrewKept; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawCopies(QPainter &painter) const;

    struct Kept {
        QString text;
        QFont font;
        QSize size;
        QRgb background = 0;
        qreal ratio = 0;
        bool operator==(const Kept &) const = default;
    };
    int mStep;
    bool mKeeping = true;
    bool mDrewKept = false;
    KeptImage<Kept> mKept;
};
