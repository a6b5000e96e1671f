// The SysOp's status bar on the bottom two rows of the local screen.
#pragma once

#include "run/context.h"

namespace tovran {

// Draws the bar on local rows 24 and 25 and leaves the window at rows 1 to 23.
void ShowStatusBar(Door& door);
// The caller's minutes left, right on row 24, where the call has a limit; the cursor, the
// colour and the window stay as they were.
void ShowTimeLeft(Door& door);
// ShowTimeLeft once the bar is up and the minutes shown are no longer the minutes left.
void ShowTimeLeftChanged(Door& door);

}  // namespace tovran
