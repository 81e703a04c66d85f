#include "platform/PlatformDoubles.h"

PlatformDoubles &platformDoubles()
{
    static PlatformDoubles doubles;
    return doubles;
}
