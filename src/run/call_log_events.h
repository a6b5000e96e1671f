// The events of a run as the SysOp's call log records them (when a log is set up).
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

// Appends one event to the call log; does nothing without one.
void LogEvent(Door& door, std::string_view event);

// The call's start: the caller, his record in userBase (the board's user base) and the node's
// line; on a later pass of the same call, only that a new pass began.
void LogCallStart(Door& door, std::string_view userBase = "users.dat");
// The listing made: files, kilobytes and areas, the date and the areas scanned.
void LogListing(Door& door);
// The archive made from the listing, with its size.
void LogArchive(Door& door);

}  // namespace tovran
