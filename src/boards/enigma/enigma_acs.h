// ENiGMA½'s access condition strings (GM[users] & !GM[banned] | ID1 ...) evaluated on the
// facts of a caller's user record; what the record cannot tell (his connection, terminal,
// node, the services running) is cannotEvaluate.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "boards/access_answer.h"

namespace tovran {

struct EnigmaFacts {
  long userId = 0;
  std::set<std::string> groups;
  std::map<std::string, std::string> properties;  // user_property rows, as stored
  std::optional<int> age;                         // whole years, from his birth date
  std::optional<long> accountDays;                // whole days since account_created
  int weekday = 0;                                // today, 0 Sunday
  int minutesPastMidnight = 0;                    // now, local time
};

// The default rule of an area without its own "read" ACS.
inline constexpr std::string_view kEnigmaDefaultReadAcs = "GM[users]";

// A text ENiGMA½ cannot parse, or a code it does not know, denies, as ENiGMA½ does.
AccessAnswer EnigmaAcsCheck(std::string_view acs, const EnigmaFacts& facts);

}  // namespace tovran
