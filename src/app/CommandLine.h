#pragma once

#include <optional>

/// Answers --help and --version, and refuses anything else on the command line,
/// before any window is made; the exit status when the program is to end there.
std::optional<int> answerCommandLine(int argc, char *argv[]);
