// The fixed pieces of screen: the SysOp's status bar and the three prompts of the menu flow.
#pragma once

#include "door/door.h"

namespace tovran {

// Draws the bar on local rows 24 and 25 and leaves the window at rows 1 to 23.
void ShowStatusBar(Door& door);
void ShowMainPrompt(Door& door);
void ShowDatePrompt(Door& door);
void ShowAreaPrompt(Door& door);

}  // namespace tovran
