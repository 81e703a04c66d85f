#pragma once

#include <QRect>

/// Window measures are laid out in twips (1/1440 inch); on screen they become
/// device-independent pixels at the screen's logical DPI (as it is now: a long-lived
/// Zanfor may see the screen change), times layoutScale().
int twips(int value);
/// How much larger than the layouts were made for the desktop wants its text: its
/// general font against the toolkit's default of 9 points, never below 1. The old
/// desktop's large-font setting made every twip larger alike, so the layouts keep
/// their proportions and their captions fit.
double layoutScale();
QRect twipsRect(int left, int top, int width, int height);

/// Top-left corner that centres a window of windowSize on a screen of screenSize;
/// negative when the window is the larger.
QPoint centredTopLeft(const QSize &screenSize, const QSize &windowSize);
