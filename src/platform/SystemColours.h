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
