// Local days from the offsets of UTC days, looked up again only for a day not in the table.
#include "boards/local_days.h"

#include "util/dates.h"

namespace tovran {
namespace {

constexpr std::int64_t kDaySeconds = 86400;
// Days from 01/01/70 to 01/01/85.
constexpr std::int64_t kDayNumberStart = 5479;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Local time minus UTC at unixSeconds, and the local day it falls on.
std::int64_t OffsetAt(Clock& clock, std::int64_t unixSeconds, std::int64_t& localDay) {
  CalendarDate date;
  TimeOfDay time;
  clock.LocalTimeOf(unixSeconds, date, time);
  localDay = DaysSince1970(date.year, date.month, date.day);
  const std::int64_t local =
      localDay * kDaySeconds + time.hour * 3600 + time.minute * 60 + time.second;
  return local - unixSeconds;
}

}  // namespace

std::int32_t LocalDays::DayNumber(Clock& clock, std::int64_t unixSeconds) {
  const std::int64_t utcDay = FloorDiv(unixSeconds, kDaySeconds);
  Day& day = days_[static_cast<std::size_t>(utcDay & (kDays - 1))];
  if (day.utcDay != utcDay) {
    std::int64_t localDay = 0;
    const std::int64_t first = OffsetAt(clock, utcDay * kDaySeconds, localDay);
    const std::int64_t last = OffsetAt(clock, utcDay * kDaySeconds + kDaySeconds - 1, localDay);
    day = Day{static_cast<std::int32_t>(utcDay), static_cast<std::int32_t>(first), first == last};
  }
  std::int64_t localDay = 0;
  if (day.steady) {
    localDay = FloorDiv(unixSeconds + day.offset, kDaySeconds);
  } else {
    OffsetAt(clock, unixSeconds, localDay);
  }
  return static_cast<std::int32_t>(localDay - kDayNumberStart);
}

}  // namespace tovran
