// The SysOp's status bar on the bottom two rows of the local screen.
#pragma once

#include "run/context.h"

namespace tovran {

// Draws the bar on local rows 24 and 25 and leaves the window at rows 1 to 23.
void ShowStatusBar(Door& door);

}  // namespace tovran
