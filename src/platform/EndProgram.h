#pragma once

#include <functional>

/// Ends the program at once with status 0: no window handler runs and nothing is written.
void EndProgram();
