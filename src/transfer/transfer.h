// The archive and transfer steps as the door driver calls them.
#pragma once

#include <string_view>

#include "door/door.h"

namespace tovran {

// The archiver menu: true when an archiver was chosen, false when the caller quit.
bool ChooseArchiver(Door& door);

// After the listing is complete: names and sizes, MakeArchive and ReportCompression.
void CompressionStep(Door& door);

// The protocol menu, the transfer and its prompts. Ends in a new pass or ReturnToBbs.
[[noreturn]] void SendArchive(Door& door);

// Runs an external program and waits for it; the exit code is asked of the platform after.
void RunChild(Door& door, std::string_view program, std::string_view arguments);

}  // namespace tovran
