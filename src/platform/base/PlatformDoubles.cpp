#include "platform/base/PlatformDoubles.h"

PlatformDoubles &platformDoubles()
{
    static PlatformDoubles doubles;
    return doubles;
}
