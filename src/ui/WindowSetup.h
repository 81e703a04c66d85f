#pragma once

class QDialog;
class QFont;
class QKeyEvent;
class QWidget;

/// What every Zanfor window shares: a fixed client size in twips, the grey fill,
/// the icon, and a place centred on the screen.
void setUpWindow(QDialog *window, int widthTwips, int heightTwips);
void centreOnScreen(QWidget *window);

/// "MS Sans Serif" at a size, falling back to the desktop's sans-serif font.
QFont sansSerif(double points, bool bold = false);

/// The F1 help topic of a control; 0 shows the help contents.
void setHelpContext(QWidget *control, int context);
/// F1 opens help at the topic of the control that has the focus; true when handled.
bool handleHelpKey(QKeyEvent *event, QWidget *window);
