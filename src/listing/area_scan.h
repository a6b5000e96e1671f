// The area scan that writes the listing.
#pragma once

#include "run/context.h"

namespace tovran {

// Writes the listing and returns when it is complete and closed; otherwise ends in a new
// pass (caller's abort, no files and Rerun) or ends the program.
void AreaScan(Door& door);

}  // namespace tovran
