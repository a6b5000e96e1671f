// The area scan that writes the listing.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

class ListingForms;

// Writes the listing and returns when it is complete and closed; otherwise ends in a new
// pass (caller's abort, no files and Rerun) or ends the program. forms, when a SysOp's run
// asked for the listing's other forms, are told the same areas and files in the same pass
// and put in their places once the listing is closed; their failure is the listing's.
void AreaScan(Door& door, ListingForms* forms = nullptr);

// A header or footer path names a file unless it is empty or begins with a blank.
bool NamesFile(std::string_view path);

}  // namespace tovran
