#pragma once

class QWidget;

/// Centres a top-level window on its screen by its outer size, frame included, before
/// it is mapped. The frame is the window manager's: asked of it before the map where it
/// answers (_NET_REQUEST_FRAME_EXTENTS); elsewhere the window is placed by the last
/// frame seen and, should none have been seen, moved by what is left once it is mapped
/// and framed.
void centreFrameOnScreen(QWidget *window);
