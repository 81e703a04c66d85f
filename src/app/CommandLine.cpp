/*
 * Turns the arguments into either an exit status, which main returns at once, or a mode to start
 * in. Help and version text goes to standard output with status 0; an unknown option is reported
 * on standard error with the usage text and status 2.
 */
#include "app/CommandLine.h"

#include "Version.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "Usage: zanfor [--help | --version | --resident]\n"
                      "Zanfor is a pop-up program launcher: pick a program from your launch list and\n"
                      "Zanfor starts it and ends. Bind it to a key of your desktop.\n"
                      "\n"
                      "The launch list is kept in $XDG_CONFIG_HOME/zanfor/ZANFOR.INI (by default\n"
                      "~/.config/zanfor/ZANFOR.INI) and edited with Configure... in the window.\n"
                      "Help: the Help button or F1 in any window, or zanfor-help; see also zanfor(1).\n"
                      "\n"
                      "--resident keeps Zanfor ready in the background, once per session; the hotkey\n"
                      "then runs zanfor-show, which shows the launcher at once (and starts zanfor\n"
                      "itself when no resident answers).\n";

} // namespace

CommandLineAnswer answerCommandLine(int argc, char *argv[])
{
    // With no arguments the answer keeps its defaults: no exit status, and the Launcher mode.
    if (argc < 2)
        return {};
    const char *option = argv[1];
    // An option counts only when it stands alone: "--help --version" makes argc 3, so it passes
    // every test and is refused below.
    if (argc == 2 && (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return {0};
    }
    if (argc == 2 && std::strcmp(option, "--version") == 0) {
        std::printf("zanfor %s\n", kZanforVersion);
        return {0};
    }
    if (argc == 2 && std::strcmp(option, "--resident") == 0)
        return {std::nullopt, StartMode::Resident};
    std::fprintf(stderr, "zanfor: unknown option %s\n%s", option, kUsage);
    return {2};
}
