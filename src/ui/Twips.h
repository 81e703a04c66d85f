#pragma once

#include <QRect>

/// Window measures are laid out in twips (1/1440 inch); on screen they become
/// device-independent pixels at the screen's logical DPI.
int twips(int value);
QRect twipsRect(int left, int top, int width, int height);

/// Top-left corner that centres a window of windowSize on a screen of screenSize;
/// negative when the window is the larger.
QPoint centredTopLeft(const QSize &screenSize, const QSize &windowSize);
