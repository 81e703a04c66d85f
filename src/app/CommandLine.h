#pragma once

#include <optional>

/// How Zanfor is to run: as the launcher, or resident (--resident).
enum class StartMode { Launcher, Resident };

/// Answers --help and --version, and refuses anything else on the command line,
/// before any window is made: the exit status when the program is to end there,
/// else how to run.
struct CommandLineAnswer {
    std::optional<int> exitStatus;
    StartMode mode = StartMode::Launcher;
};
CommandLineAnswer answerCommandLine(int argc, char *argv[]);
