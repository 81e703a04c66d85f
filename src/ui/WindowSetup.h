#pragma once

#include <functional>

struct ProcessContext;

class QDialog;
class QFont;
class QIcon;
class QAbstractItemModel;
class QCheckBox;
class QListView;
class QPushButton;
class QRect;
class QString;
class QWidget;

/// What every Zanfor window shares: a fixed client size in twips, the grey fill,
/// the icon, F1 for help at the focused control's topic, shown for the asker that
/// askerOf gives at the time, and a place centred on the screen.
using AskerOf = std::function<const ProcessContext &()>;
void setUpWindow(QDialog *window, int widthTwips, int heightTwips, AskerOf askerOf);
void centreOnScreen(QWidget *window);

/// Zanfor's icon, for the windows and the application.
const QIcon &zanforIcon();

/// "MS Sans Serif" at a size, falling back to the desktop's sans-serif font.
QFont sansSerif(double points, bool bold = false);

/// A command button at its layout place with its F1 topic. Enter presses the focused
/// button (autoDefault), as on the old toolkit.
QPushButton *commandButton(QWidget *parent, const QString &caption, const QRect &place, int helpContext);

/// A check box at its layout place with its F1 topic; a click anywhere in that
/// place switches it, not only on its box and caption.
QCheckBox *checkBox(QWidget *parent, const QString &caption, const QRect &place, int helpContext);

/// A single-selection, unsorted list box at its layout place showing model.
QListView *listBox(QWidget *parent, QAbstractItemModel *model, const QRect &place, int helpContext);
/// A list box's selected row, -1 when none is selected.
int listBoxIndex(const QListView *list);

/// The F1 help topic of a control; 0 shows the help contents.
void setHelpContext(QWidget *control, int context);
