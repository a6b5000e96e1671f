// The prompts: the hot-key prompt writer and the three prompts of the menu flow.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

// Writes a prompt whose hot keys are marked with braces: "({R})erun" writes "(" in the
// prompt colour, "R" in the hot-key colour and ")erun" in the prompt colour again. Each part
// selects its colour before it is written.
void WriteHotKeyPrompt(Door& door, std::string_view marked);

void ShowMainPrompt(Door& door);
void ShowDatePrompt(Door& door);
void ShowAreaPrompt(Door& door);

}  // namespace tovran
