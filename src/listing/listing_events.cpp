// The status words and the dates of the listing's other forms.
#include "listing/listing_events.h"

#include "util/dates.h"

namespace tovran {

std::string_view StatusText(FileStatusWord status) {
  switch (status) {
    case FileStatusWord::kNone:
      return {};
    case FileStatusWord::kOffline:
      return "OFFLINE";
    case FileStatusWord::kResume:
      return "RESUME";
    case FileStatusWord::kUnvalid:
      return "UNVALID";
  }
  return {};
}

ListingDate DateOfDayNumber(std::int64_t dayNumber) {
  ListingDate date;
  if (dayNumber < 0) return date;
  for (;;) {
    const int yearDays = IsLeapYear(date.year) ? 366 : 365;
    if (dayNumber < yearDays) break;
    dayNumber -= yearDays;
    ++date.year;
  }
  while (dayNumber >= DaysInMonth(date.month, date.year)) {
    dayNumber -= DaysInMonth(date.month, date.year);
    ++date.month;
  }
  date.day = static_cast<int>(dayNumber) + 1;
  return date;
}

}  // namespace tovran
