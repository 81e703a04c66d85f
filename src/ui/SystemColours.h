#pragma once

#include <QColor>
#include <QPalette>

/// The light grey every window is filled with: the old desktop's button face.
inline const QColor kWindowGrey(192, 192, 192);

/// The old desktop's default system colours, for every role and state, which the
/// layouts were drawn for: black text on the grey, white fields and lists with
/// black text, a dark-blue selection with white text, and disabled text a darker
/// grey that still reads at 3:1 on the grey. A window given this palette looks the
/// same under any desktop theme, dark ones included.
QPalette classicPalette();

/// The old desktop's 3-D controls for every window of the program: raised buttons,
/// sunken fields and lists, etched group frames, as the toolkit's built-in Windows
/// style draws them. A style the user names in QT_STYLE_OVERRIDE is kept. Call
/// once the application object exists, before any window is made.
void useClassicStyle();
