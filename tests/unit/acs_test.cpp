// The access condition evaluator: tables of ACS texts against a caller's records.
#include "boards/renegade/acs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/context.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using testing::FakePlatform;
using testing::TempDir;

void SetMember(std::uint8_t* set, unsigned member) {
  set[member / 8] = static_cast<std::uint8_t>(set[member / 8] | (1u << (member % 8)));
}

struct TextCase {
  const char* text;
  bool expected;
};

class AcsTest : public ::testing::Test {
 protected:
  AcsTest() : fake(dir.path()), door(fake.Services()) {
    door.state.Today = "12/22/26";
    door.state.UserNumber = 7;
    caller().sl = 10;
    caller().dsl = 10;
  }
  UserRecord& caller() { return door.state.CallerRecord; }
  bool Check(std::string_view text) { return CheckAcs(door, text); }
  void ExpectAll(const std::vector<TextCase>& cases, const char* what) {
    for (const TextCase& c : cases) EXPECT_EQ(Check(c.text), c.expected) << what << ": " << c.text;
  }

  TempDir dir;
  FakePlatform fake;
  Door door;
};

struct LevelCase {
  const char* text;
  int sl;
  int dsl;
  bool expected;
};

// Levels, and how results combine: side by side and "&" both must hold, "|" binds tighter
// than the implicit AND, parentheses group.
TEST_F(AcsTest, LevelsAndCombinations) {
  const LevelCase cases[] = {
      {"S20", 20, 0, true},
      {"S20", 19, 0, false},
      {"!S20", 20, 0, false},
      {"!S20", 19, 0, true},
      {"s20d30", 20, 30, true},
      {"s20d30", 20, 29, false},
      {"S20D30", 19, 30, false},
      {"S20&D30", 20, 30, true},
      {"S20&D30", 20, 29, false},
      {"S20D30|D40", 25, 25, false},
      {"S20D30|D40", 25, 35, true},
      {"S20D30|D40", 25, 45, true},
      {"S20D30|D40", 15, 45, false},
      {"S20|D30", 10, 10, false},
      {"S20|D30|D40", 10, 40, true},
      {"(S20|D30)", 10, 35, true},
      {"(S20D30)|D5", 10, 10, true},
      {"(S20D30)|D50", 25, 35, true},
      {"(S20D30)|D50", 25, 25, false},
      {"S20 | D30", 25, 10, false},  // blanks beside "|": both must hold
      {"S20 | D30", 25, 35, true},
      {"S", 0, 0, true},  // a letter at the very end is never evaluated
      {"", 0, 0, true},
      {"S255", 255, 0, true},
      {"D99999", 0, 0, true},  // 99999 is -31073 as a 16-bit number
  };
  for (const LevelCase& c : cases) {
    caller().sl = static_cast<std::uint8_t>(c.sl);
    caller().dsl = static_cast<std::uint8_t>(c.dsl);
    EXPECT_EQ(Check(c.text), c.expected) << c.text << " sl " << c.sl << " dsl " << c.dsl;
  }
}

// The caller: flag A, members 4 (R A), 14 (J), 15 (E A) and 20 (R 1) of flags, conference
// B, G letter X, K 5, L 6, T 300, 100 credits and 40 debits, X 3, user number 7.
TEST_F(AcsTest, ConditionsOnTheCallersRecord) {
  caller().letterFlags[0] = 0x02;  // "A" is bit 1 of the first byte
  SetMember(caller().flags.data(), 4);
  SetMember(caller().flags.data(), 14);
  SetMember(caller().flags.data(), 15);
  SetMember(caller().flags.data(), 20);
  caller().conference = 'B';
  caller().acsG = 'X';
  caller().acsK = 5;
  caller().acsL = 6;
  caller().acsT = 300;
  caller().credits = 100;
  caller().debits = 40;
  caller().acsX = 3;
  caller().sl = 10;
  caller().dsl = 35;
  ExpectAll(
      {
          {"FA", true},    {"FB", false},          {"fa", true},
          {"F", true},     {"FAS", true},  // FA evaluated, the last S left alone
          {"FBS", false},  {"(S20|D30)&FA", true}, {"(S20|D40)&FA", false},
          {"EA", true},    {"EN", false},          {"EV", false},
          {"ER", false},   {"RA", true},           {"RL", false},
          {"R1", true},    {"R2", false},          {"RZ", false},
          {"J", true},     {"J0", true},           {"CB", true},
          {"CA", false},   {"cb", true},           {"GX", true},
          {"GY", false},   {"K5", true},           {"K6", false},
          {"L6", true},    {"L5", false},          {"T300", true},
          {"T301", false}, {"P60", true},          {"P61", false},
          {"U7", true},    {"U8", false},          {"U07", true},
          {"X3", true},    {"X2", false},          {"XA", false},
          {"H1", false},   {"I1", false},          {"M1", false},
          {"N1", false},   {"O1", false},          {"Q1", false},
          {"W1", false},   {"Z1", false},          {"!Z1", true},
      },
      "caller");

  caller().flags = {};
  caller().flags2 = {};
  ExpectAll({{"EN", true}, {"EA", false}, {"J", true}, {"J1", false}}, "no flags");
  SetMember(caller().flags2.data(), 8);
  ExpectAll({{"ER", true}, {"EN", false}}, "flags2 member 8");
  caller().flags = {};
  caller().flags2 = {};
  SetMember(caller().flags.data(), 12);
  ExpectAll({{"EV", true}, {"EN", false}}, "flags member 12");
}

TEST_F(AcsTest, SystemLevelsAndConnectRate) {
  door.state.System.acsVSl = 30;
  door.state.System.acsVDsl = 30;
  caller().sl = 31;
  caller().dsl = 10;
  // V takes the S as its argument and ignores it; the digits 20 stand inert.
  ExpectAll({{"V", true}, {"VS20", true}, {"VX", true}}, "sl above");
  caller().sl = 5;
  ExpectAll({{"VS20", false}, {"VV", false}}, "both at or below");
  caller().dsl = 31;
  ExpectAll({{"VS", true}}, "dsl above");

  ExpectAll({{"B", true}, {"B0", true}, {"B24", false}, {"B1", false}}, "rate 0");
  door.state.ConnectRate = 2400;
  ExpectAll({{"B24", true}, {"B96", false}}, "rate 2400");
}

TEST_F(AcsTest, TimeOfDayCountsTwelveHours) {
  struct Case {
    int hour, minute;
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {18, 30, "Y600", false}, {18, 30, "Y390", true},  {18, 30, "Y391", false},
      {11, 30, "Y600", true},  {11, 30, "Y690", true},  {11, 30, "Y691", false},
      {12, 10, "Y730", true},  {12, 10, "Y731", false}, {0, 10, "Y10", true},
      {0, 10, "Y11", false},   {13, 0, "Y60", true},    {13, 0, "Y61", false},
  };
  for (const Case& c : cases) {
    fake.clock.Set(c.hour, c.minute, 0);
    EXPECT_EQ(Check(c.text), c.expected) << c.text << " at " << c.hour << ":" << c.minute;
  }
}

TEST_F(AcsTest, AgesFollowTheTwoDigitYearWindow) {
  struct Case {
    const char* birth;
    const char* today;
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {"07/04/60", "12/22/26", "A66", true}, {"07/04/60", "12/22/26", "A67", false},
      {"03/01/10", "12/22/26", "A16", true}, {"03/01/10", "12/22/26", "A17", false},
      {"07/04/60", "07/03/94", "A33", true}, {"07/04/60", "07/03/94", "A34", false},
      {"07/04/60", "07/04/94", "A34", true}, {"12/23/08", "12/22/26", "A18", false},
      {"12/22/08", "12/22/26", "A18", true}, {"01/01/70", "06/20/24", "!A21", false},
  };
  for (const Case& c : cases) {
    caller().birthDate = c.birth;
    door.state.Today = c.today;
    EXPECT_EQ(Check(c.text), c.expected) << c.text << " born " << c.birth << " on " << c.today;
  }
}

// Texts that are not well formed still give an answer, by the rewriting rules.
TEST_F(AcsTest, UnbalancedParenthesesAndInertCharacters) {
  caller().sl = 20;
  caller().dsl = 10;
  ExpectAll(
      {
          {"(S20", true},
          {"(D20", false},
          {"((S20)", true},
          {"(S20|D20", true},
          {"S20)D20", false},   // the ")" closes the outer group, the AND remains
          {"S20)|D20", false},  // the "|" stands outside every group and is never folded
          // A second ")" with no "(" before it removes what the first group left.
          {"D20))(S20", true},
          {"S20))(D20", false},
          {"!(D20)", false},  // a "!" before "(" negates nothing
          {"S20-D20", false},
          {"S20 D20", false},
          {"S20,S10", true},
          {"S20|x|D20", false},
          {"^", true},
          {"%", false},
          {"%|^", true},
          {"S20|%", true},
          {"D20|%", false},
          {"&&S20&&", true},
          {"||", true},
          {"(|)", true},
          {")", true},
          {"(", true},
          {"!", true},
          {"12345", true},
      },
      "unbalanced");
}

TEST_F(AcsTest, OnlyTheFirst80CharactersCount) {
  caller().sl = 10;
  std::string eighty(80, ' ');
  EXPECT_TRUE(Check(eighty + "S255"));
  std::string seventySeven(77, ' ');
  // The first 80 characters end with "S25": S with the argument 25.
  EXPECT_FALSE(Check(seventySeven + "S255"));
  std::string seventySix(76, ' ');
  // Here they end with "S255" itself.
  EXPECT_FALSE(Check(seventySix + "S255"));
  caller().sl = 25;
  EXPECT_TRUE(Check(seventySeven + "S255"));
}

}  // namespace
}  // namespace tovran
