// Synchronet's access rules: what a rule allows a caller, tested the BBS's way, and the rules
// the door cannot test keeping the area hidden.
#include <gtest/gtest.h>

#include <string>

#include "boards/synchronet/ars.h"

namespace tovran::synchronet {
namespace {

constexpr auto kAllow = ArsAnswer::kAllow;
constexpr auto kDeny = ArsAnswer::kDeny;
constexpr auto kCannot = ArsAnswer::kCannotEvaluate;

// Level 50, age 30, male, FLAG1 A and C, FLAG2 B, exempt X, restriction G, ANSI, user 7
// "Night Owl", 12 logons, 3 days since the last call, Wednesday 13:30.
ArsFacts Caller() {
  ArsFacts f;
  f.level = 50;
  f.age = 30;
  f.sex = 'M';
  f.flags[0] = (1u << 0) | (1u << 2);
  f.flags[1] = 1u << 1;
  f.flags[2] = 0;
  f.flags[3] = 0;
  f.exempt = 1u << ('X' - 'A');
  f.rest = 1u << ('G' - 'A');
  f.ansi = true;
  f.deleted = false;
  f.inactive = false;
  f.userNumber = 7;
  f.alias = "Night Owl";
  f.logons = 12;
  f.daysSinceLastOn = 3;
  f.uploads = 2;
  f.downloads = 9;
  f.uploadBytes = 4096;
  f.downloadBytes = 10240;
  f.weekday = 3;
  f.minuteOfDay = 13 * 60 + 30;
  return f;
}

struct Case {
  std::string rule;
  ArsAnswer answer;
};

TEST(Ars, RulesOnACallersFacts) {
  const Case cases[] = {
      {"", kAllow},
      {"LEVEL 50", kAllow},
      {"LEVEL 51", kDeny},
      {"level 20", kAllow},
      {"50", kAllow},  // a bare number is a level
      {"60", kDeny},
      {"LEVEL=50", kAllow},
      {"LEVEL = 40", kDeny},
      {"LEVEL EQUAL TO 50", kAllow},
      {"NOT LEVEL 60", kAllow},
      {"!LEVEL 50", kDeny},
      {"AGE 18", kAllow},
      {"AGE 31", kDeny},
      {"SEX M", kAllow},
      {"SEX F", kDeny},
      {"FLAG1A", kAllow},
      {"FLAG A", kAllow},
      {"FLAG1B", kDeny},
      {"FLAG2B", kAllow},
      {"FLAG2 A", kDeny},
      {"FLAG4A", kDeny},
      {"FLAG1=A", kDeny},  // equal: exactly that one flag
      {"EXEMPT X", kAllow},
      {"REST G", kAllow},
      {"GUEST", kAllow},
      {"QNODE", kDeny},
      {"SYSOP", kDeny},
      {"ANSI", kAllow},
      {"NOT ANSI", kDeny},
      {"USER 7", kAllow},
      {"USER=8", kDeny},
      {"USER Night", kDeny},
      {"LOGONS 10", kAllow},
      {"LASTON 3", kAllow},
      {"LASTON 4", kDeny},
      {"DAY WED", kAllow},
      {"DAY FRIDAY", kDeny},
      {"DAY=3", kAllow},
      {"TIME 13:30", kAllow},
      {"TIME 14", kDeny},
      {"ULS 2", kAllow},
      {"ULK 5", kDeny},
      {"DLK 10", kAllow},
      {"BPS 9600", kAllow},
      {"UNIX", kAllow},
      {"LOCAL", kDeny},
      {"LEVEL 50 AND FLAG1A", kAllow},
      {"LEVEL 50 & FLAG1B", kDeny},
      {"LEVEL 50 FLAG1C", kAllow},
      {"LEVEL 90 OR FLAG1A", kAllow},
      {"LEVEL 90 | SEX F", kDeny},
      {"(LEVEL 90 OR FLAG1A) AND AGE 18", kAllow},
      {"NOT (LEVEL 90 OR FLAG1A)", kDeny},
      {"!(SEX F)", kAllow},
      {"LEVEL 90 OR (AGE 21 AND SEX M)", kAllow},
      // The BBS's chain: a false term before an AND ends the test, an OR after it does not
      // reach back.
      {"LEVEL 90 AND FLAG1A OR ANSI", kDeny},
      {"FLAG1A AND LEVEL 90 OR ANSI", kAllow},
  };
  ArsFacts f = Caller();
  for (const Case& c : cases) {
    ParsedArs parsed = ParseArs(c.rule);
    EXPECT_TRUE(parsed.unreadable.empty()) << c.rule << ": " << parsed.unreadable;
    EXPECT_EQ(EvaluateArs(parsed, f), c.answer) << c.rule;
  }
}

TEST(Ars, RulesTheDoorCannotTestHideTheArea) {
  const Case cases[] = {
      {"NODE 2", kCannot},
      {"LEVEL 10 AND RIP", kCannot},
      {"$L20", kCannot},
      {"SHELL WIPE", kCannot},
      {"(LEVEL 10", kCannot},
      {"LEVEL 10)", kCannot},
      {"LEVEL", kCannot},
      {"FLAG1 5", kCannot},
      {"DAY X", kCannot},
      {"UTF8", kCannot},
      {"USER night owl", kCannot},  // a name ends at the blank
      {"LEVEL 90 OR TERM ANSI", kCannot},
  };
  ArsFacts f = Caller();
  for (const Case& c : cases) {
    ParsedArs parsed = ParseArs(c.rule);
    EXPECT_FALSE(parsed.unreadable.empty()) << c.rule;
    EXPECT_EQ(EvaluateArs(parsed, f), c.answer) << c.rule;
  }
  EXPECT_EQ(ParseArs("LEVEL 10 AND NODE 2").unreadable, "NODE 2");
}

TEST(Ars, AFactTheRecordLacksCannotBeTested) {
  ArsFacts f;
  f.level = 50;  // nothing else known (a board without a user base)
  EXPECT_EQ(EvaluateArs(ParseArs("LEVEL 50"), f), kAllow);
  EXPECT_EQ(EvaluateArs(ParseArs("LEVEL 60"), f), kDeny);
  EXPECT_EQ(EvaluateArs(ParseArs("LEVEL 50 AND AGE 18"), f), kCannot);
  EXPECT_EQ(EvaluateArs(ParseArs("SYSOP OR FLAG1A"), f), kCannot);
  // A term the test never reaches needs no fact.
  EXPECT_EQ(EvaluateArs(ParseArs("LEVEL 60 AND AGE 18"), f), kDeny);
  EXPECT_EQ(EvaluateArs(ParseArs("LEVEL 50 OR AGE 18"), f), kAllow);
}

}  // namespace
}  // namespace tovran::synchronet
