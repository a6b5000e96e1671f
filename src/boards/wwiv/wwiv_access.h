// WWIV 5's directory access: the directory's ACS expression (user.sl >= 20 && user.ar == 'A'
// ...) evaluated on the caller's user record, for the facts the record holds.
#pragma once

#include <string_view>

#include "boards/access_answer.h"
#include "boards/wwiv/wwiv_records.h"

namespace tovran {

struct WwivDay {
  int year = 0, month = 0, day = 0;  // today, local time
};

// An empty expression lets everyone in, as WWIV does. An attribute the record does not hold
// (one that needs WWIV's security-level table, the session or the caller's line) or a text
// the door cannot parse is cannotEvaluate.
AccessAnswer WwivDirectoryAccess(std::string_view acs, const WwivUserRecord& user, WwivDay today);

// Whole years from the birth date in the record to today; -1 when the record has none.
int WwivAge(const WwivUserRecord& user, WwivDay today);

}  // namespace tovran
