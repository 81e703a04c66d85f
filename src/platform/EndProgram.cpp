#include "platform/EndProgram.h"

#include "platform/PlatformDoubles.h"

#include <cstdio>

#include <unistd.h>

void EndProgram()
{
    if (platformDoubles().endProgram) {
        platformDoubles().endProgram();
        return;
    }
    std::fflush(nullptr); // stdout/stderr only; the program keeps no files open for writing
    _exit(0);
}
