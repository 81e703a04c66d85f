#pragma once

class QWidget;

/// Centres a top-level window on its screen by its outer size, frame included. The
/// frame is the window manager's, known only once the window is mapped: the window
/// is placed by the frame last seen (none at first), and once it is mapped and
/// framed, moved by what is left, so that the frame's centre is the screen's.
void centreFrameOnScreen(QWidget *window);
