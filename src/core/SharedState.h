#pragma once

// Zanfor is a pop-up launcher: frmMain (src/ui/MAIN) shows the launch list, starts
// one item through the shell (src/core/Launching) and ends. frmConfigure
// (src/ui/CONFIG) edits the list in place and saves it to ZANFOR.INI through the
// one Init component (src/store); frmAdd (src/ui/ADD) edits one item. The windows
// pass state to each other through the variables of one launcher's run, a Cycle
// (core/Cycle.h), and reach everything outside the program through the adapters in
// src/platform.

#include <QString>
#include <QtGlobal>

/// Flags are 16-bit integers: True is -1, False is 0, and any nonzero value counts as set.
inline constexpr qint16 kTrue = -1;
inline constexpr qint16 kFalse = 0;

/// Title of the launch error report and of the item editor's check messages.
inline const QString gMsgTitle = QStringLiteral("Zanfor 1.0");
