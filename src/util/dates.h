// The day-number calendar that makes the BBS's MM/DD/YY dates comparable, and ages.
// Two-digit years 85 to 99 are 1985 to 1999, 00 to 84 are 2000 to 2084.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovran {

bool IsLeapYear(std::int32_t year);
std::int32_t DaysInMonth(std::int32_t month, std::int32_t year);
std::int32_t DaysBeforeMonth(std::int32_t month, std::int32_t year);

// The full year of a two-digit year by the door's window.
std::int32_t FullYear(std::int32_t twoDigitYear);

// 6/5/92 as 06/05/92: a one-digit month or day gets its 0, as the BBS's dates are read.
std::string PadDate(std::string_view date);

// Days since 01/01/85 (day 0); 0 for a text whose year is not two digits.
std::int32_t DateToDayNumber(std::string_view date);

// Whole years from the birth date to today, both MM/DD/YY.
std::int32_t AgeInYears(std::string_view birthDate, std::string_view today);

// Days since 01/01/85 of a calendar date of any year (before 1985: below 0).
std::int32_t DayNumberOf(int year, int month, int day);

// The calendar date of days since 01/01/70 (a Unix time's day), and its weekday (0 Sunday).
struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  int weekday = 4;
};
CivilDate CivilDateOfDays(std::int64_t daysSince1970);
// Days since 01/01/70 of a calendar date.
std::int64_t DaysSince1970(int year, int month, int day);

// MM/DD/YY of a calendar date, the year's last two digits kept.
std::string FormatToday(int year, int month, int day);

}  // namespace tovran
