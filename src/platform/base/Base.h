#pragma once

// The face of the room every other one stands on: a failure's reason as a value, a
// descriptor closed with its owner, an asker's environment, the message box and the
// program's end as calls the windows may take over, and the one seam for tests.
#include "platform/base/AskerEnvironment.h"
#include "platform/base/EndProgram.h"
#include "platform/base/MsgBox.h"
#include "platform/base/Outcome.h"
#include "platform/base/PlatformDoubles.h"
#include "platform/base/UniqueDescriptor.h"
