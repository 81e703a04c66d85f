#pragma once

#include <functional>

/// Ends the program at once with status 0: no window handler runs and nothing is written.
/// In a resident Zanfor it ends the launcher cycle instead, through the handler given.
void EndProgram();

/// What EndProgram does instead of ending the process; an empty one restores that.
void setProgramEnd(std::function<void()> end);
