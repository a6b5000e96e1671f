// The caller's identity: the drop file, the caller's record as the board gives it, and the
// "Your User Info:" screen.
#pragma once

#include "config/drop_file.h"
#include "run/context.h"

namespace tovran {

// The drop file opened by OpenDropFile, in its two parts (the second closes the file): the
// facts of each taken into the door's state.
void ReadDropFile(Door& door, DropFilePart part);
// Asks the board for CallerName's record; sets the caller's fields and AnsiPrefix.
void FindCaller(Door& door);
void ShowCallerInfo(Door& door);

}  // namespace tovran
