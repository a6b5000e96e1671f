// The access condition evaluator: judges a file area's ACS text against the caller's records.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

// True when the caller meets the ACS text. Every text, balanced or not, gives an answer; the
// only outside state read is the time of day.
bool CheckAcs(Door& door, std::string_view text);

}  // namespace tovran
