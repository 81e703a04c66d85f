#pragma once

// The face of the files room: where the settings file and the home folder are, a
// file read only when it is a regular one, and the replacement of a file's contents
// that leaves either the old or the new whole.
#include "platform/files/FileReplacement.h"
#include "platform/files/ProfilePath.h"
#include "platform/files/RegularFile.h"
#include "platform/files/WindowsDirectory.h"
