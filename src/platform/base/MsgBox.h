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

/// What shows the boxes: a window of the program's toolkit, given once at start by the
/// program that has one. Until then a box is written to standard error and answered
/// with its default button, so nothing below the windows needs the toolkit's widgets.
using MessageBoxPresenter = int (*)(const QString &text, int style, const QString &title);
void presentMessageBoxesWith(MessageBoxPresenter presenter);
