// WWIV's records, dirs.json and directory access: records written byte for byte from the
// documented layout, access rules in a table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "boards/wwiv/wwiv_access.h"
#include "boards/wwiv/wwiv_config.h"
#include "boards/wwiv/wwiv_records.h"

namespace tovran {
namespace {

void Put(std::string& rec, std::size_t at, std::string_view text) {
  rec.replace(at, text.size(), text);
}
void PutU16(std::string& rec, std::size_t at, std::uint16_t v) {
  rec[at] = static_cast<char>(v & 0xFF);
  rec[at + 1] = static_cast<char>(v >> 8);
}
void PutU32(std::string& rec, std::size_t at, std::uint32_t v) {
  PutU16(rec, at, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(rec, at + 2, static_cast<std::uint16_t>(v >> 16));
}

TEST(WwivRecords, FileRecordFieldsAtTheirOffsets) {
  std::string rec(144, '\x55');  // bytes after each text's NUL are never read
  Put(rec, 0, std::string("ARCHIVE .ZIP\0", 13));
  Put(rec, 13,
      std::string("A \x03"
                  "3colourful\x03"
                  "0 archive\0",
                  25));
  Put(rec, 72, std::string("12/21/26\0", 9));
  Put(rec, 81, std::string("THE SYSOP\0", 10));
  Put(rec, 118, std::string("01/02/95\0", 9));
  PutU16(rec, 128, 513);
  PutU16(rec, 134, kWwivMaskOffline | kWwivMaskExtended);
  PutU32(rec, 136, 0x6789ABCD);
  PutU32(rec, 140, 1535);
  WwivFileRecord f = DecodeWwivFileRecord(rec);
  EXPECT_EQ(f.fileName, "ARCHIVE .ZIP");
  EXPECT_EQ(f.description,
            "A \x03"
            "3colourful\x03"
            "0 archive");
  EXPECT_EQ(f.date, "12/21/26");
  EXPECT_EQ(f.uploadedBy, "THE SYSOP");
  EXPECT_EQ(f.actualDate, "01/02/95");
  EXPECT_EQ(f.downloads, 513);
  EXPECT_TRUE(f.Offline());
  EXPECT_TRUE(f.HasExtended());
  EXPECT_EQ(f.uploadTime, 0x6789ABCDu);
  EXPECT_EQ(f.bytes, 1535u);
}

TEST(WwivRecords, FullWidthTextsWithoutNulStopAtTheirField) {
  std::string rec(144, '\0');
  Put(rec, 0, "ABCDEFGHIJKLM");        // 13 characters, no NUL
  Put(rec, 13, std::string(59, 'd'));  // fills the description
  Put(rec, 72, "99/99/99X");
  WwivFileRecord f = DecodeWwivFileRecord(rec);
  EXPECT_EQ(f.fileName, "ABCDEFGHIJKLM");
  EXPECT_EQ(f.description, std::string(59, 'd'));
  EXPECT_EQ(f.date, "99/99/99X");
}

TEST(WwivRecords, HeaderCountAndShortRecord) {
  std::string header(144, '\0');
  Put(header, 0, "|MARKER|");
  PutU32(header, 140, 3);
  EXPECT_EQ(WwivDirHeaderCount(header), 3u);
  EXPECT_EQ(DecodeWwivFileRecord(header.substr(0, 20)).bytes, 0u);
}

std::string ExtEntry(std::string_view name, std::string_view text) {
  std::string e(15, '\0');
  Put(e, 0, name);
  PutU16(e, 13, static_cast<std::uint16_t>(text.size()));
  return e + std::string(text);
}

TEST(WwivRecords, ExtendedDescriptionsFoundByAlignedName) {
  std::string ext = ExtEntry("FIRST   .ZIP", "line one\r\nline two\r\n") + ExtEntry("SECOND  .ARJ",
                                                                                    "\x03"
                                                                                    "5only\r\n");
  auto second = FindWwivExtended(ext, "SECOND  .ARJ");
  ASSERT_TRUE(second.text);
  EXPECT_EQ(*second.text,
            "\x03"
            "5only\r\n");
  auto first = FindWwivExtended(ext, "FIRST   .ZIP");
  ASSERT_TRUE(first.text);
  EXPECT_EQ(*first.text, "line one\r\nline two\r\n");
  auto none = FindWwivExtended(ext, "THIRD   .ZIP");
  EXPECT_FALSE(none.text);
  EXPECT_FALSE(none.truncated);
  auto cut = FindWwivExtended(ext.substr(0, ext.size() - 3), "SECOND  .ARJ");
  EXPECT_FALSE(cut.text);
  EXPECT_TRUE(cut.truncated);
  EXPECT_TRUE(FindWwivExtended(ext.substr(0, 10), "FIRST   .ZIP").truncated);
}

TEST(WwivRecords, UserRecordFields) {
  std::string rec(1024, '\0');
  Put(rec, 0, "MIXED Case");
  Put(rec, 31, "Real Name");
  Put(rec, 174, "12/20/26");
  rec[576] = 0;
  rec[584] = static_cast<char>(30);
  rec[585] = static_cast<char>(45);
  rec[630] = 7;
  rec[631] = 14;
  rec[632] = 90;
  PutU16(rec, 706, 0x0005);  // A and C
  PutU16(rec, 708, 0x8000);  // P
  PutU16(rec, 720, 12);
  PutU32(rec, 796, 1798000000);
  PutU32(rec, 800, kWwivStatusAnsi | 0x2);
  PutU32(rec, 804, 77);
  PutU32(rec, 820, 1797000000);
  WwivUserRecord u = DecodeWwivUserRecord(rec);
  EXPECT_EQ(u.name, "MIXED Case");
  EXPECT_EQ(u.realName, "Real Name");
  EXPECT_EQ(u.lastOn, "12/20/26");
  EXPECT_EQ(u.sl, 30);
  EXPECT_EQ(u.dsl, 45);
  EXPECT_EQ(u.birthMonth, 7);
  EXPECT_EQ(u.birthDay, 14);
  EXPECT_EQ(u.birthYear, 90);
  EXPECT_EQ(u.ar, 0x0005);
  EXPECT_EQ(u.dar, 0x8000);
  EXPECT_EQ(u.logons, 12);
  EXPECT_EQ(u.lastOnTime, 1798000000u);
  EXPECT_TRUE(u.Ansi());
  EXPECT_EQ(u.regnum, 77u);
  EXPECT_EQ(u.lastFileScanTime, 1797000000u);
  EXPECT_FALSE(u.Deleted());
}

TEST(WwivConfig, DataFolderAndDirectoriesInOrder) {
  EXPECT_EQ(
      WwivDataDirectory(R"({"version": 1, "config": {"datadir": "data/", "systemname": "X"}})"),
      "data/");
  auto dirs = WwivDirectories(R"({"version": 1, "dirs": [
    {"name": "|#2Sysop", "filename": "sysop", "path": "dloads/sysop/", "acs": "user.sl >= 255",
     "maxfiles": 500, "mask": 0, "area_tags": [], "conf": {}},
    {"name": "Uploads", "filename": "upload", "path": "dloads/upload/", "mask": 4}]})");
  ASSERT_EQ(dirs.size(), 2u);
  EXPECT_EQ(dirs[0].name, "|#2Sysop");
  EXPECT_EQ(dirs[0].fileName, "sysop");
  EXPECT_EQ(dirs[0].acs, "user.sl >= 255");
  EXPECT_EQ(dirs[1].path, "dloads/upload/");
  EXPECT_EQ(dirs[1].acs, "");
  EXPECT_EQ(dirs[1].mask, 4u);
}

TEST(WwivConfig, BrokenFilesAreErrors) {
  for (const char* text : {"{", "[]", R"({"config": {}})", R"({"config": {"datadir": 5}})"})
    EXPECT_THROW(WwivDataDirectory(text), WwivConfigError) << text;
  for (const char* text : {"", R"({"dirs": {}})", R"({"dirs": [{"name": "no file name"}]})",
                           R"({"dirs": [{"filename": "x", "acs": 3}]})"})
    EXPECT_THROW(WwivDirectories(text), WwivConfigError) << text;
}

struct AccessCase {
  const char* acs;
  AccessAnswer expected;
};

TEST(WwivAccess, ExpressionsOnTheRecord) {
  WwivUserRecord user;
  user.sl = 50;
  user.dsl = 20;
  user.ar = 0x0001;   // A
  user.dar = 0x0006;  // B and C
  user.birthMonth = 12;
  user.birthDay = 23;  // eighteen tomorrow
  user.birthYear = 108;
  WwivDay today{2026, 12, 22};
  const AccessCase cases[] = {
      {"", AccessAnswer::allow},
      {"   ", AccessAnswer::allow},
      {"user.sl >= 50", AccessAnswer::allow},
      {"user.sl > 50", AccessAnswer::deny},
      {"user.dsl >= 21", AccessAnswer::deny},
      {"user.dsl <= 20 && user.sl == 50", AccessAnswer::allow},
      {"user.age >= 18", AccessAnswer::deny},
      {"user.age >= 17", AccessAnswer::allow},
      {"user.ar == 'A'", AccessAnswer::allow},
      {"user.ar == 'B'", AccessAnswer::deny},
      {"user.ar != 'B'", AccessAnswer::allow},
      {"user.dar == 'C'", AccessAnswer::allow},
      {"user.dar == 'A' || user.sl >= 50", AccessAnswer::allow},
      {"user.dar == 'A' || user.sl >= 51 && user.dsl >= 0", AccessAnswer::deny},
      {"!(user.sl >= 255)", AccessAnswer::allow},
      {"user.sysop", AccessAnswer::deny},
      {"user.sysop == false", AccessAnswer::allow},
      {"user.registered == true", AccessAnswer::deny},
      {"user.cosysop == true", AccessAnswer::cannotEvaluate},
      {"user.validated", AccessAnswer::cannotEvaluate},
      {"user.sl >= 10 && user.shoesize > 3", AccessAnswer::cannotEvaluate},
      {"user.sl >=", AccessAnswer::cannotEvaluate},
      {"(user.sl >= 10", AccessAnswer::cannotEvaluate},
      {"user.ar == 'Z'", AccessAnswer::cannotEvaluate},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WwivDirectoryAccess(c.acs, user, today), c.expected) << c.acs;
}

TEST(WwivAccess, AgeWithoutABirthDateCannotBeTested) {
  WwivUserRecord user;
  EXPECT_EQ(WwivAge(user, {2026, 1, 1}), -1);
  EXPECT_EQ(WwivDirectoryAccess("user.age >= 1", user, {2026, 1, 1}), AccessAnswer::cannotEvaluate);
  user.birthMonth = 2;
  user.birthDay = 29;
  user.birthYear = 100;
  EXPECT_EQ(WwivAge(user, {2026, 2, 28}), 25);
  EXPECT_EQ(WwivAge(user, {2026, 3, 1}), 26);
}

}  // namespace
}  // namespace tovran
