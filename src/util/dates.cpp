// The day-number calendar and ages on MM/DD/YY texts.
#include "util/dates.h"

#include "util/text.h"

namespace tovran {
namespace {

constexpr std::string_view kMonthLengths = "312831303130313130313031";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool TwoDigitYear(std::string_view padded, std::int32_t& yy) {
  if (padded.size() < 8 || !IsDigit(padded[6]) || !IsDigit(padded[7])) return false;
  yy = (padded[6] - '0') * 10 + (padded[7] - '0');
  return true;
}

}  // namespace

std::string PadDate(std::string_view date) {
  std::string t(date);
  if (t.size() < 3 || t[2] != '/') t.insert(t.begin(), '0');
  if (t.size() < 6 || t[5] != '/') t.insert(t.size() < 3 ? t.size() : 3, 1, '0');
  return t;
}

bool IsLeapYear(std::int32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int32_t DaysInMonth(std::int32_t month, std::int32_t year) {
  std::int32_t days = 0;
  if (month >= 1) days = TextToInt(Copy(kMonthLengths, static_cast<std::size_t>(2 * month - 1), 2));
  if (month == 2 && IsLeapYear(year)) ++days;
  return days;
}

std::int32_t DaysBeforeMonth(std::int32_t month, std::int32_t year) {
  std::int32_t days = 0;
  for (std::int32_t i = 1; i < month; ++i) days += DaysInMonth(i, year);
  return days;
}

std::int32_t FullYear(std::int32_t twoDigitYear) {
  return twoDigitYear >= 85 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

std::int32_t DateToDayNumber(std::string_view date) {
  std::string t = PadDate(date.substr(0, 255));
  std::int32_t yy = 0;
  if (!TwoDigitYear(t, yy)) return 0;
  std::int32_t month = TextToInt(Copy(t, 1, 2));
  std::int32_t day = TextToInt(Copy(t, 4, 2));
  std::int32_t year = FullYear(yy);
  std::int32_t days = 0;
  for (std::int32_t y = 1985; y < year; ++y) days += IsLeapYear(y) ? 366 : 365;
  return DaysBeforeMonth(month, year) + days + day - 1;
}

std::int32_t AgeInYears(std::string_view birthDate, std::string_view today) {
  std::int32_t todayYy = TextToInt(Copy(today, 7, 2));
  std::int32_t birthYy = TextToInt(Copy(birthDate, 7, 2));
  todayYy = ((todayYy % 100) + 100) % 100;
  birthYy = ((birthYy % 100) + 100) % 100;
  std::int32_t thisYear = FullYear(todayYy);
  std::int32_t birthYear = thisYear - ((todayYy - birthYy + 100) % 100);
  std::int32_t age = thisYear - birthYear;
  std::string birthday(Copy(birthDate, 1, 6));
  birthday.append(Copy(today, 7, 2));
  if (DateToDayNumber(birthday) > DateToDayNumber(today)) --age;
  return age;
}

std::int64_t DaysSince1970(int year, int month, int day) {
  // The civil-from-days algorithm's inverse: years counted from March, so the leap day ends one.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilDateOfDays(std::int64_t days) {
  CivilDate date;
  date.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 01/01/70 was a Thursday
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  date.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

std::int32_t DayNumberOf(int year, int month, int day) {
  return static_cast<std::int32_t>(DaysSince1970(year, month, day) - DaysSince1970(1985, 1, 1));
}

std::string FormatToday(int year, int month, int day) {
  auto two = [](int v) {
    std::string s = IntToText(v);
    return s.size() < 2 ? "0" + s : s;
  };
  std::string y = IntToText(year);
  return two(month) + "/" + two(day) + "/" + std::string(Copy(y, 3, 2));
}

}  // namespace tovran
