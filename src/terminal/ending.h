// The ways home to the BBS: every normal end of the run shares one tail.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

// What the end does with the pass's listing and archive.
enum class PassFiles { kKeep, kDelete };

// The tail every normal end shares: every file closed (the pass's files deleted when asked),
// the local screen given back, exit code 0. Does not return.
[[noreturn]] void EndRun(Door& door, PassFiles passFiles = PassFiles::kKeep);
// The normal way out: a line end, the caller's colour reset in caller mode, then EndRun.
[[noreturn]] void ReturnToBbs(Door& door);
// Ends the run as the supervision does: the listing and archive deleted, exit code 0. why is
// the reason the call log gives.
[[noreturn]] void CloseDown(Door& door, std::string_view why = "closed down");

}  // namespace tovran
