// Text and date utilities: one table per behaviour.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "util/counted_string.h"
#include "util/dates.h"
#include "util/text.h"

namespace tovran {
namespace {

TEST(CountedString, KeepsFirstCharactersOnOverflowAndAppend) {
  CountedString<5> s("abcdefgh");
  EXPECT_EQ(s.View(), "abcde");
  EXPECT_EQ(s.size(), 5u);
  CountedString<5> t("ab");
  t += "cdefg";
  EXPECT_EQ(t.View(), "abcde");
  t.DropLast();
  EXPECT_EQ(t.View(), "abcd");
  CountedString<3> fromWider = CountedString<10>("0123456789");
  EXPECT_EQ(fromWider.View(), "012");
  CountedString<8> empty;
  empty.DropLast();
  EXPECT_TRUE(empty.empty());
  std::string withNul("a\0b", 3);
  CountedString<10> binary(withNul);
  EXPECT_EQ(binary.size(), 3u);
}

TEST(IntToText, DecimalWithoutPadding) {
  struct Case { std::int32_t n; const char* text; };
  for (const Case& c : {Case{0, "0"}, Case{57, "57"}, Case{-100, "-100"},
                        Case{2147483647, "2147483647"}, Case{-2147483647 - 1, "-2147483648"}}) {
    EXPECT_EQ(IntToText(c.n), c.text) << c.n;
  }
}

TEST(TextToInt, LongestLeadingNumber) {
  struct Case { const char* text; std::int32_t value; };
  const Case cases[] = {
      {"12ab", 12}, {" 7 ", 7}, {"-", 0}, {"x5", 0}, {"", 0}, {"+", 0},
      {"$1F", 31}, {"$1f", 31}, {"$", 0}, {"$1G", 1}, {"99999999999", 999999999},
      {"2147483647", 2147483647}, {"-42", -42}, {"+42", 42}, {"   ", 0},
      {"$FFFFFFFF", -1}, {"-$10", -16}, {"12 34", 12}, {"0007", 7}, {"--5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrictTextToInt, WholeTextOrZero) {
  struct Case { const char* text; std::int32_t value; };
  for (const Case& c : {Case{"3", 3}, Case{"  3", 3}, Case{"3 ", 0}, Case{"3x", 0},
                        Case{"", 0}, Case{"$A", 10}, Case{"-2", -2}}) {
    EXPECT_EQ(StrictTextToInt(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(StripColorCodes, RemovesPipesThenCarets) {
  struct Case { std::string text; std::string stripped; };
  const Case cases[] = {
      {"|09Files", "Files"},      {"^3Word", "Word"},  {"a|b", "a"},
      {"text^", "text"},          {"||12ab", "2ab"},   {"plain", "plain"},
      {"|1", ""},                 {"^|12x", ""},     {"a^b|03c", "ac"},
      {"|^5x", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripColorCodes(c.text), c.stripped) << c.text;
}

TEST(UpperText, First80UpperCased) {
  EXPECT_EQ(UpperText("abc XYZ 1\x84z"), "ABC XYZ 1\x84Z");
  std::string hundred(100, 'q');
  EXPECT_EQ(UpperText(hundred), std::string(80, 'Q'));
}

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
  struct Case { const char* date; std::int32_t day; };
  const Case cases[] = {
      {"01/01/85", 0}, {"01/02/85", 1}, {"01/01/86", 365}, {"03/01/88", 1155},
      {"6/5/92", 2712}, {"06/5/92", 2712}, {"6/05/92", 2712}, {"06/05/92", 2712},
      {"", 0}, {" ", 0}, {"06/15/ab", 0}, {"06/15/9", 0},
      // 1985 to 1991 are 2556 days and 1992 is a leap year; 1985 to 1999 are 5478 days.
      {"01/01/00", 5478}, {"06/15/24", 14410}, {"12/31/84", 36524},
      {"13/01/99", 5478 - 365 + 365}, {"00/00/85", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(DateToDayNumber(c.date), c.day) << '"' << c.date << '"';
  // No day of the window wraps in 32 bits: September 2074 lies past 32767.
  EXPECT_GT(DateToDayNumber("09/30/74"), 32767);
  EXPECT_GT(DateToDayNumber("12/31/84"), DateToDayNumber("01/01/84"));
  EXPECT_GT(DateToDayNumber("12/20/26"), DateToDayNumber("06/15/24"));
}

TEST(AgeInYears, WindowedBirthYears) {
  struct Case { const char* birth; const char* today; std::int32_t age; };
  const Case cases[] = {
      {"07/04/60", "07/03/94", 33}, {"07/04/60", "07/04/94", 34},
      {"07/04/60", "12/22/26", 66}, {"03/01/10", "12/22/26", 16},
      {"12/22/26", "12/22/26", 0},  {"12/23/25", "12/22/26", 0},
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

// Arbitrary bytes never crash the utilities.
TEST(Utilities, ArbitraryTextsGiveDefinedResults) {
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 256, '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    (void)TextToInt(text);
    EXPECT_LE(StripColorCodes(text).size(), 255u);
    EXPECT_LE(UpperText(text).size(), 80u);
    (void)DateToDayNumber(text);
    (void)AgeInYears(text, "12/22/26");
    (void)AgeInYears("07/04/60", text);
  }
}

}  // namespace
}  // namespace tovran
