// Text utilities: one table per behaviour, and arbitrary bytes through the text and date
// utilities.
#include "util/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "util/dates.h"

namespace tovran {
namespace {

TEST(IntToText, DecimalWithoutPadding) {
  struct Case {
    std::int32_t n;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{57, "57"}, Case{-100, "-100"},
                        Case{2147483647, "2147483647"}, Case{-2147483647 - 1, "-2147483648"}}) {
    EXPECT_EQ(IntToText(c.n), c.text) << c.n;
  }
}

TEST(TextToInt, LongestLeadingNumber) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"12ab", 12},
      {" 7 ", 7},
      {"-", 0},
      {"x5", 0},
      {"", 0},
      {"+", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"$", 0},
      {"$1G", 1},
      {"99999999999", 999999999},
      {"2147483647", 2147483647},
      {"-42", -42},
      {"+42", 42},
      {"   ", 0},
      {"$FFFFFFFF", -1},
      {"-$10", -16},
      {"12 34", 12},
      {"0007", 7},
      {"--5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrictTextToInt, WholeTextOrZero) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  for (const Case& c : {Case{"3", 3}, Case{"  3", 3}, Case{"3 ", 0}, Case{"3x", 0}, Case{"", 0},
                        Case{"$A", 10}, Case{"-2", -2}}) {
    EXPECT_EQ(StrictTextToInt(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(UpperText, First80UpperCased) {
  EXPECT_EQ(UpperText("abc XYZ 1\x84z"), "ABC XYZ 1\x84Z");
  std::string hundred(100, 'q');
  EXPECT_EQ(UpperText(hundred), std::string(80, 'Q'));
}

// Arbitrary bytes never crash the utilities.
TEST(Utilities, ArbitraryTextsGiveDefinedResults) {
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 256, '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    (void)TextToInt(text);
    EXPECT_LE(UpperText(text).size(), 80u);
    (void)DateToDayNumber(text);
    (void)AgeInYears(text, "12/22/26");
    (void)AgeInYears("07/04/60", text);
  }
}

}  // namespace
}  // namespace tovran
