// The three prompts of the menu flow.
#include "terminal/screens.h"

namespace tovran {

void ShowMainPrompt(Door&) {}
void ShowDatePrompt(Door&) {}
void ShowAreaPrompt(Door&) {}

}  // namespace tovran
