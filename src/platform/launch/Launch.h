#pragma once

// The face of the launch room, where every start of a program happens, in one line
// from the item to the started process or the old shell code that says why not:
//   ShellExecute (ShellExecute.cpp) checks the working folder and finds the program
//   on the asker's PATH; a program file goes to spawnDetached (Spawn.cpp), which
//   readies the asker's context before the fork (prepareAskerLaunch in
//   ProcessContext.cpp), applies it in the child (ChildSetup.h) and execs; anything
//   else, a document, a folder or a desktop entry, goes to openWithDesktop
//   (DesktopOpen.cpp), which starts the helper zanfor-open the same way
//   (spawnPassing) and reads its answer (DesktopOpenProtocol.h). Either way the
//   result is a code of ShellCodes.h. ShowHelp starts the help viewer on the same
//   path. What the launcher makes of the code is core/Launching's.
#include "platform/launch/DesktopOpen.h"
#include "platform/launch/HelpViewer.h"
#include "platform/launch/ProcessContext.h"
#include "platform/launch/ShellCodes.h"
#include "platform/launch/ShellExecute.h"
