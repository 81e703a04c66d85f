#pragma once

class QWidget;

/// Centres a top-level window on its screen by its outer size, frame included, before
/// it is mapped. The frame is the window manager's: asked of it before the map where it
/// answers (_NET_REQUEST_FRAME_EXTENTS); elsewhere the window manager is asked to centre
/// the frame on the window as it maps it (ICCCM win_gravity Center) and, should it not,
/// the window is moved by what is left once it is mapped and framed.
void centreFrameOnScreen(QWidget *window);
