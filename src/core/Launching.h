#pragma once

#include <QString>
#include <QtGlobal>

class LaunchList;
struct Cycle;

/// Starts launch item index (its path and filename in its working directory) through
/// the shell, as the cycle's asker would, reports a failed start, and ends the
/// program either way.
void LaunchSelectedItem(Cycle &cycle, quintptr ownerWindow, const LaunchList &list, int index);

/// Starts gTaskManager the same way, with no working directory, and ends the program.
void LaunchTaskManager(Cycle &cycle, quintptr ownerWindow);
/// What the Task Manager button starts: the "Taskman.exe" key as written, or, when
/// the settings file has no such key, the desktop's own task manager (its desktop
/// entry), empty when none is installed.
QString taskManagerProgram(const Cycle &cycle);

/// Shows "Couldn't launch application..." with the line for code, then ends the program.
void ReportLaunchError(const Cycle &cycle, quint16 code);

/// The second line of the launch error report for a shell code below 32.
QString launchErrorLine(quint16 code);
