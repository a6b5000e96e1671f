// The menu flow, each state leading to the next; a Quit throws NewPass.
#pragma once

#include "run/context.h"

namespace tovran {

[[noreturn]] void FirstMenu(Door& door);
void DatePrompt(Door& door);
void AreaPrompt(Door& door);
[[noreturn]] void ListingAndTransfer(Door& door);

}  // namespace tovran
