#pragma once

#include <functional>

/// Ends the program at once with status 0: no window handler runs and nothing is written.
void EndProgram();

/// Test seam: replaces the ending; an empty function restores the real one.
void setEndProgramFunction(std::function<void()> function);
