#include "platform/EndProgram.h"

#include <cstdio>

#include <unistd.h>

namespace {

std::function<void()> &replacement()
{
    static std::function<void()> function;
    return function;
}

} // namespace

void EndProgram()
{
    if (replacement()) {
        replacement()();
        return;
    }
    std::fflush(nullptr); // stdout/stderr only; the program keeps no files open for writing
    _exit(0);
}

void setEndProgramFunction(std::function<void()> function) { replacement() = std::move(function); }
