#include "platform/base/UniqueDescriptor.h"

#include <unistd.h>

void UniqueDescriptor::reset(int fd)
{
    if (mFd >= 0)
        (void)close(mFd); // nothing was written through it that a failed close could lose
    mFd = fd;
}
