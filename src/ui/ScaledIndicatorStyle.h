#pragma once

class QWidget;

/// Check boxes and option buttons draw their box at the style's fixed size, which
/// stays small beside a caption that a larger desktop font makes grow. The box of
/// button is drawn grown as its caption is (layoutScale), in the style the program
/// runs in.
void scaleIndicatorWithFont(QWidget *button);
