// The area scan that writes the listing.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

// Writes the listing and returns when it is complete and closed; otherwise ends in a new
// pass (caller's abort, no files and Rerun) or ends the program.
void AreaScan(Door& door);

// A header or footer path names a file unless it is empty or begins with a blank.
bool NamesFile(std::string_view path);

}  // namespace tovran
