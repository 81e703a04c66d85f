#include "platform/base/EndProgram.h"

#include "platform/base/PlatformDoubles.h"

#include <cstdio>

#include <unistd.h>

namespace {
std::function<void()> &programEnd()
{
    static std::function<void()> end;
    return end;
}
} // namespace

void setProgramEnd(std::function<void()> end) { programEnd() = std::move(end); }

void EndProgram()
{
    if (platformDoubles().endProgram) {
        platformDoubles().endProgram();
        return;
    }
    if (programEnd()) {
        programEnd()();
        return;
    }
    // _exit skips stdio's own flush, so output still buffered would be lost.
    std::fflush(nullptr); // stdout/stderr only; the program keeps no files open for writing
    _exit(0);
}
