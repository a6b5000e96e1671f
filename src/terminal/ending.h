// The ways home to the BBS: every normal end of the run shares one tail.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

// What the end does with the pass's listing and archive.
enum class PassFiles { kKeep, kDelete };

// What a pass has made by the time its caller is asked to rerun or quit: the listing alone
// before the archiver has run, the listing and the archive after the transfer.
enum class PassMade { kListing, kListingAndArchive };

// The tail every normal end shares: every file closed (the pass's files deleted when asked),
// the local screen given back, exit code 0. Does not return.
[[noreturn]] void EndRun(Door& door, PassFiles passFiles = PassFiles::kKeep);
// The normal way out: a line end, the caller's colour reset in caller mode, then EndRun.
[[noreturn]] void ReturnToBbs(Door& door);
// The answer to a Rerun/Quit prompt: the choice echoed, what the pass made deleted, then
// rerun starts a new pass (NewPass) and quit returns to the BBS. Does not return.
[[noreturn]] void RerunOrQuit(Door& door, bool rerun, PassMade made);
// Ends the run as the supervision does: the listing and archive deleted, exit code 0. why is
// the reason the call log gives.
[[noreturn]] void CloseDown(Door& door, std::string_view why = "closed down");

}  // namespace tovran
