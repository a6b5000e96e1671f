// The status words and the dates of the listing's other forms.
#include "listing/listing_events.h"

#include <limits>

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
  // Worked in 32 bits, which divide faster: room for any day a board's 32-bit day numbers
  // can name.
  if (dayNumber < 0 || dayNumber > std::numeric_limits<std::int32_t>::max()) return {};
  // Proleptic Gregorian days counted from 0000-03-01, in 400-year eras of 146097 days, so a
  // date costs a few divisions whatever the year.
  constexpr std::uint32_t kDaysFromMarch1Of0To1985 = 724947;
  const auto z = static_cast<std::uint32_t>(dayNumber) + kDaysFromMarch1Of0To1985;
  const std::uint32_t era = z / 146097;
  const std::uint32_t dayOfEra = z - era * 146097;
  const std::uint32_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::uint32_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 for March
  ListingDate date;
  date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

}  // namespace tovran
