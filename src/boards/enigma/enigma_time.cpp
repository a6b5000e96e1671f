// Reading ENiGMA½'s ISO 8601 timestamps without the C library's time zone state.
#include "boards/enigma/enigma_time.h"

#include <ctime>

#include "util/dates.h"

namespace tovran {
namespace {

// Digits at text[at, at + n) as a number; false when any is not a digit.
bool Digits(std::string_view text, std::size_t at, std::size_t n, int& value) {
  // Checked before the loop, so a text that ends early is refused rather than read past its end.
  // On a false return value may hold the digits read so far.
  if (at + n > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool At(std::string_view text, std::size_t at, char c) {
  return at < text.size() && text[at] == c;
}

}  // namespace

// Years are counted from March, so a leap day falls at the end of its year and needs no case of
// its own. For 1970-01-01 the year becomes 1969, era 4, yoe 369 and doy 306, which gives doe
// 135080; 4 * 146097 + 135080 - 719468 is 0.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  // Integer division rounds toward zero, so a negative year is lowered by 399 first to land in the
  // era below; yoe then stays within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::int64_t> ParseEnigmaTimestamp(std::string_view text) {
  int year, month, day, hour, minute, second;
  if (!Digits(text, 0, 4, year) || !At(text, 4, '-') || !Digits(text, 5, 2, month) ||
      !At(text, 7, '-') || !Digits(text, 8, 2, day) || !At(text, 10, 'T') ||
      !Digits(text, 11, 2, hour) || !At(text, 13, ':') || !Digits(text, 14, 2, minute) ||
      !At(text, 16, ':') || !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The month is tested before DaysInMonth is called with it. Second 60 is let through for a leap
  // second and counts as the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year) || hour > 23 ||
      minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  if (At(text, at, '.')) {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  }
  int offsetMinutes = 0;
  if (At(text, at, '+') || At(text, at, '-')) {
    int oh, om;
    // The colon in the offset is optional: "-07:00" has its minutes at + 4, "-0700" at + 3.
    std::size_t minutesAt = At(text, at + 3, ':') ? at + 4 : at + 3;
    if (!Digits(text, at + 1, 2, oh) || !Digits(text, minutesAt, 2, om)) return std::nullopt;
    offsetMinutes = (oh * 60 + om) * (text[at] == '-' ? -1 : 1);
    at = minutesAt + 2;
  } else if (At(text, at, 'Z')) {
    ++at;
  }
  // Anything left after the offset or "Z" makes the whole text unreadable.
  if (at != text.size()) return std::nullopt;
  std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The offset is what local time runs ahead of UTC, so it is subtracted: 23:59:59 at -07:00 has
  // offsetMinutes -420, which adds 25200 seconds and gives 06:59:59 UTC on the next day.
  return days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
}

std::string LocalDateOf(std::int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  return FormatToday(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace tovran
