#pragma once

#include <QString>

/// Message box styles and answers as the old toolkit numbered them.
inline constexpr int MB_OK_STOP = 16;
inline constexpr int MB_OK_EXCLAMATION = 48;
inline constexpr int MB_YESNO_EXCLAMATION = 52;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

/// Shows a modal message box over the active window and returns the button pressed.
int MsgBox(const QString &text, int style, const QString &title);
