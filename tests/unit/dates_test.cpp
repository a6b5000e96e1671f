// Date utilities: one table per behaviour.
#include "util/dates.h"

#include <gtest/gtest.h>

#include <string>

namespace tovran {
namespace {

TEST(Calendar, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(1988));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2, 1900), 28);
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(1, 1999), 31);
  EXPECT_EQ(DaysInMonth(4, 1999), 30);
  EXPECT_EQ(DaysInMonth(13, 1999), 0);
  EXPECT_EQ(DaysBeforeMonth(1, 1988), 0);
  EXPECT_EQ(DaysBeforeMonth(0, 1988), 0);
  EXPECT_EQ(DaysBeforeMonth(3, 1988), 60);
  EXPECT_EQ(DaysBeforeMonth(13, 1987), 365);
}

// Day numbers are days since 01/01/85; 1985 to 1999 and 2000 to 2084 by the year window.
TEST(DateToDayNumber, WindowedYears) {
  struct Case {
    const char* date;
    std::int32_t day;
  };
  const Case cases[] = {
      {"01/01/85", 0},
      {"01/02/85", 1},
      {"01/01/86", 365},
      {"03/01/88", 1155},
      {"6/5/92", 2712},
      {"06/5/92", 2712},
      {"6/05/92", 2712},
      {"06/05/92", 2712},
      {"", 0},
      {" ", 0},
      {"06/15/ab", 0},
      {"06/15/9", 0},
      // 1985 to 1991 are 2556 days and 1992 is a leap year; 1985 to 1999 are 5478 days.
      {"01/01/00", 5478},
      {"06/15/24", 14410},
      {"12/31/84", 36524},
      {"13/01/99", 5478 - 365 + 365},
      {"00/00/85", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(DateToDayNumber(c.date), c.day) << '"' << c.date << '"';
  // No day of the window wraps in 32 bits: September 2074 lies past 32767.
  EXPECT_GT(DateToDayNumber("09/30/74"), 32767);
  EXPECT_GT(DateToDayNumber("12/31/84"), DateToDayNumber("01/01/84"));
  EXPECT_GT(DateToDayNumber("12/20/26"), DateToDayNumber("06/15/24"));
}

TEST(AgeInYears, WindowedBirthYears) {
  struct Case {
    const char* birth;
    const char* today;
    std::int32_t age;
  };
  const Case cases[] = {
      {"07/04/60", "07/03/94", 33}, {"07/04/60", "07/04/94", 34}, {"07/04/60", "12/22/26", 66},
      {"03/01/10", "12/22/26", 16}, {"12/22/26", "12/22/26", 0},  {"12/23/25", "12/22/26", 0},
      {"01/01/00", "01/01/00", 0},  {"02/29/96", "02/28/24", 27},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AgeInYears(c.birth, c.today), c.age) << c.birth << " on " << c.today;
  }
}

TEST(FormatToday, TwoDigitsEach) {
  EXPECT_EQ(FormatToday(1994, 6, 15), "06/15/94");
  EXPECT_EQ(FormatToday(2026, 12, 22), "12/22/26");
  EXPECT_EQ(FormatToday(2000, 1, 5), "01/05/00");
}

}  // namespace
}  // namespace tovran
