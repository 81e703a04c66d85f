#pragma once

// The face of the display room, the X11 and Wayland calls the toolkit does not make:
// whether there is a display at all, which display server an asker's windows go to,
// the window manager's frame around a window, the server's time and a window mapped
// ahead of the toolkit's show, the launch a window answers and its activation as the
// user's own, and the activation token a window is raised with or
// hands on to a program it starts.
#include "platform/display/DisplayCheck.h"
#include "platform/display/DisplayIdentity.h"
#include "platform/display/WaylandActivation.h"
#include "platform/display/WindowTokenActivation.h"
#include "platform/display/X11ActivationAhead.h"
#include "platform/display/X11Frames.h"
#include "platform/display/X11ManagerPresence.h"
#include "platform/display/X11MapAhead.h"
#include "platform/display/X11PromptExpose.h"
#include "platform/display/X11ServerTime.h"
#include "platform/display/X11Startup.h"
