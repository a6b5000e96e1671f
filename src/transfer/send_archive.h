// The pieces of the transfer step: placeholders, the protocol menu and prompt, and the split
// of a protocol's command into program and arguments.
#pragma once

#include "run/context.h"
#include "util/counted_string.h"

namespace tovran {

// The protocol menu, the transfer and its prompts. Ends in a new pass or ReturnToBbs.
[[noreturn]] void SendArchive(Door& door);
// Replaces "%P" with the caller's port number and "%F" with the archive's path, in place.
void ExpandPlaceholders(Door& door, CountedString<80>& command);
void ShowProtocolMenu(Door& door);
void ShowProtocolPrompt(Door& door);
// Sets ProgramText and ArgumentText from the chosen protocol's command and announces the send.
void SplitProtocolCommand(Door& door);

}  // namespace tovran
