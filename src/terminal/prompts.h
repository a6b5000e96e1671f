// The three prompts of the menu flow.
#pragma once

#include "run/door.h"

namespace tovran {

void ShowMainPrompt(Door& door);
void ShowDatePrompt(Door& door);
void ShowAreaPrompt(Door& door);

}  // namespace tovran
