// user.tab's records: fields at their places, times, flags, and the caller found by name.
#include <gtest/gtest.h>

#include <string>

#include "board/synchronet_fixture.h"
#include "boards/synchronet/user_tab.h"
#include "support/memory_files.h"

namespace tovran::synchronet {
namespace {

using namespace tovran::testing;

// A record by hand: 62 fields, the ones read filled, padded with tabs to 999 bytes and LF.
std::string HandRecord() {
  std::string r =
      "3\tNight Owl\tJo Smith\tNO\t\t\t\t\t\tLisbon\t\t\t19900615\tF\t\t\t"  // 0-15
      "a\t\t\t"                                                              // 16-18 misc
      "24\t80\t\t\t\t\t\t\t\t"                                               // 19-27
      "\t20240301T120000Z\t20240305T235959Z\t20200101T000000Z\t"             // 28-31
      "57\t\t\t\t\t\t\t\t\t\t"                                               // 32-41
      "2048\t2\t1048576\t30\t\t"                                             // 42-46
      "\t\t60\tAC\tb\t\tZ\tX\tGQ\t";                                         // 47-55
  r.resize(999, '\t');
  return r + "\n";
}

TEST(UserRecord, FieldsAtTheirPlaces) {
  UserRecord u = DecodeUserRecord(HandRecord(), 3);
  EXPECT_EQ(u.number, 3);
  EXPECT_EQ(u.alias, "Night Owl");
  EXPECT_EQ(u.name, "Jo Smith");
  EXPECT_EQ(u.handle, "NO");
  EXPECT_EQ(u.location, "Lisbon");
  EXPECT_EQ(u.birth, "19900615");
  EXPECT_EQ(u.gender, 'F');
  EXPECT_EQ(u.misc, 0xAu);               // ANSI and bit 3
  EXPECT_EQ(u.newScanTime, 1709294400);  // 2024-03-01 12:00:00 UTC
  EXPECT_EQ(u.lastOn, 1709683199);       // 2024-03-05 23:59:59 UTC
  EXPECT_EQ(u.firstOn, 1577836800);
  EXPECT_EQ(u.logons, 57);
  EXPECT_EQ(u.uploadBytes, 2048u);
  EXPECT_EQ(u.uploads, 2u);
  EXPECT_EQ(u.downloadBytes, 1048576u);
  EXPECT_EQ(u.downloads, 30u);
  EXPECT_EQ(u.level, 60);
  EXPECT_EQ(u.flags[0], 0x5u);
  EXPECT_EQ(u.flags[1], 0x2u);  // letters in either case
  EXPECT_EQ(u.flags[2], 0u);
  EXPECT_EQ(u.flags[3], 1u << 25);
  EXPECT_EQ(u.exempt, 1u << 23);
  EXPECT_EQ(u.rest, (1u << 6) | (1u << 16));
}

TEST(UserRecord, TimesOfOtherFormsAreNotSet) {
  for (const char* t : {"", "20240301", "2024-03-01T12:00:00Z", "20241301T000000Z",
                        "20240301T120000", "2024030XT120000Z"}) {
    EXPECT_EQ(ParseUserTime(t), 0) << t;
  }
  EXPECT_EQ(ParseUserTime("19700101T000001Z"), 1);
}

TEST(UserRecord, FactsForTheRules) {
  UserRecord u = DecodeUserRecord(HandRecord(), 3);
  // 2024-06-14, the day before the birthday; 2024-03-08 12:00 UTC is 2.5 days after lastOn.
  ArsFacts f = FactsOf(u, 1709899200, 2024, 6, 14, 5, 600);
  EXPECT_EQ(f.age, 33);
  EXPECT_EQ(FactsOf(u, 1709899200, 2024, 6, 15, 6, 600).age, 34);
  EXPECT_EQ(f.daysSinceLastOn, 2);
  EXPECT_EQ(f.level, 60);
  EXPECT_EQ(f.sex, 'F');
  EXPECT_EQ(f.ansi, true);
  EXPECT_EQ(f.userNumber, 3);
  u.birth = "06/15/90";  // not the stored form: no age
  EXPECT_FALSE(FactsOf(u, 0, 2024, 1, 1, 0, 0).age);
}

TEST(FindUser, ByAliasWithoutCaseSkippingDeletedRecords) {
  SyncUser sysop{"Sysop", "The Sysop"};
  sysop.level = 99;
  SyncUser gone{"Night Owl", "Old Owl"};
  gone.misc = 0x1;  // deleted
  SyncUser owl{"Night Owl", "Jo Smith"};
  owl.level = 60;
  owl.flags1 = "AC";
  MemoryFiles files;
  files.Put("DATA\\USER\\USER.TAB",
            SyncUserRecord(sysop, 1) + SyncUserRecord(gone, 2) + SyncUserRecord(owl, 3));
  std::optional<UserRecord> found;
  ASSERT_EQ(FindUser(files, "DATA\\USER\\USER.TAB", "NIGHT owl", found), kDosOk);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->number, 3);
  EXPECT_EQ(found->name, "Jo Smith");
  EXPECT_EQ(found->level, 60);
  EXPECT_EQ(found->flags[0], 0x5u);
  EXPECT_EQ(files.OpenCount(), 0u);

  ASSERT_EQ(FindUser(files, "DATA\\USER\\USER.TAB", "Night", found), kDosOk);
  EXPECT_FALSE(found);
  EXPECT_EQ(FindUser(files, "DATA\\USER\\NONE.TAB", "Sysop", found), kDosFileNotFound);
}

}  // namespace
}  // namespace tovran::synchronet
