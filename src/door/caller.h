// The caller's identity: the drop file, renegade.dat's main record, the caller's users.dat
// record, and the "Your User Info:" screen.
#pragma once

#include "config/drop_file.h"
#include "run/context.h"

namespace tovran {

// renegade.dat from BbsPath: keeps the main record and sets DataPath.
void ReadSystemRecord(Door& door);
// The drop file opened by OpenDropFile, in its two parts (the second closes the file): the
// facts of each taken into the door's state.
void ReadDropFile(Door& door, DropFilePart part);
// Searches users.dat for CallerName; sets the caller's fields and AnsiPrefix.
void FindCaller(Door& door);
void ShowCallerInfo(Door& door);

}  // namespace tovran
