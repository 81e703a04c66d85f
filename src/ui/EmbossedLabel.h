#pragma once

#include <QImage>
#include <QLabel>

/// A caption that looks pressed into the window: its text in the window's grey, with
/// a white copy one step up and left and a dark grey copy one step down and right
/// under it. The three are painted once into an image that each paint then copies, so
/// a show draws no text again. It is one label to a screen reader, read by its text.
class EmbossedLabel final : public QLabel {
    Q_OBJECT
public:
    /// topCopy: the place of the text in the window's grey; step: how far each shadow
    /// copy lies from it, in pixels. The label covers the three.
    EmbossedLabel(const QString &text, const QFont &font, const QRect &topCopy, int step, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage embossed() const;

    int mStep;
    QImage mImage;
};
