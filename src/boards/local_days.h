// The local day of a Unix time, for the boards that keep their dates so: the clock's offset
// from UTC is kept for each UTC day it was looked up on (in a table of fixed size, 200 KB), so a
// board of a million files looks at the time zone about once for each day they fall on.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "platform/services.h"

namespace tovran {

class LocalDays {
 public:
  // The day number (days since 01/01/85) of the local date at unixSeconds.
  std::int32_t DayNumber(Clock& clock, std::int64_t unixSeconds);

 private:
  struct Day {
    std::int32_t utcDay = std::numeric_limits<std::int32_t>::min();
    std::int32_t offset = 0;  // local time minus UTC, in seconds, all that day
    bool steady = false;      // false: the offset changes that day (summer time)
  };
  // Any 44 years of days, each in a place of its own.
  static constexpr std::size_t kDays = 16384;
  std::array<Day, kDays> days_{};
};

}  // namespace tovran
