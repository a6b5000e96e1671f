// A small BBS for the listing tests, a door set up on the fake platform to scan it, and the
// check that the scan leaves the BBS's files as it found them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "board/bbs_fixture.h"
#include "door/board_choice.h"
#include "run/context.h"
#include "run/door_files.h"
#include "support/fake_platform.h"
#include "terminal/output.h"

namespace tovran::testing {

// Bits of a file's status.
constexpr std::uint8_t kFixtureUnvalid = 0x01;
constexpr std::uint8_t kFixtureOffline = 0x02;
constexpr std::uint8_t kFixtureResumeLater = 0x04;

// Day numbers (days since 01/01/85) of the dates the fixture's files carry.
constexpr std::uint16_t k030323 = 13940;
constexpr std::uint16_t k110523 = 14187;
constexpr std::uint16_t k061424 = 14409;
constexpr std::uint16_t k061524 = 14410;
constexpr std::uint16_t k123124 = 14609;
constexpr std::uint16_t k010225 = 14611;
constexpr std::uint16_t k022825 = 14668;

constexpr const char* kLongDescription =
    "|12Seventy characters of text, ^3cut at fifty before the codes go away";

// Areas, in FBASES.dat order:
//   GENERAL  every kind of file line; SCN byte 1
//   UPLOADS  excluded by name
//   SYSOP    its second condition fails for the caller (flag Z)
//   COLOR    colour codes in its title and descriptions; not in the caller's scan set
//   EMPTY    a .DIR of 0 bytes
//   MISSING  neither .DIR nor .SCN
//   uploads  a lower-case list name that the upper-case exclusion does not match
inline BbsFixture StandardBbs() {
  BbsFixture bbs;
  bbs.dataDirectory = "DATA\\";
  FixtureUser caller;
  caller.userName = "JOHN DOE";
  caller.sl = 50;
  caller.dsl = 50;
  bbs.users.push_back(caller);

  FixtureArea general{"General Files", "GENERAL", "S20", ""};
  general.files = std::vector<FixtureFile>{
      {"README.TXT", "Read this first", 5, 12, k061524},
      {"OLD.ZIP", "An old file", 1, 80, k061424},
      {"GONE.ARJ", "Not on line", 9, 800, k010225, -1,
       static_cast<std::uint8_t>(kFixtureOffline | kFixtureUnvalid)},
      {"PART.LZH", "Half sent", 2, 4, k123124, -1, kFixtureResumeLater},
      {"NEW.EXE", "Awaiting check", 0, 3, k022825, -1, kFixtureUnvalid},
      {"", "ghost slot", 4, 40, k022825},
      {"TOOLS.ZIP", "Handy tools", 12, 100, k010225, 0},
      {"GAMES.ZIP", "Fun", 0, 1000, k110523, 1},
      {"DOCS.ZIP", "Manuals", 3, 20, k061524, 1},
      {"MISC.TXT", "Odds and ends", 0, 0, k061524, 9},
  };
  general.scanFlags = std::string("\x01", 1);

  FixtureArea uploads{"Uploads", "UPLOADS", "", ""};
  uploads.files = std::vector<FixtureFile>{{"UP.ZIP", "Just in", 0, 8, k022825}};
  uploads.scanFlags = std::string("\x01", 1);

  FixtureArea sysop{"SysOp Only", "SYSOP", "S20", "FZ"};
  sysop.files = std::vector<FixtureFile>{{"SECRET.ZIP", "Keep out", 1, 8, k061524}};
  sysop.scanFlags = std::string("\x01", 1);

  FixtureArea color{"|09Colour ^3Zone", "COLOR", "", ""};
  color.files = std::vector<FixtureFile>{
      {"PAINT.ZIP", "|14Bright ^5paint |03program", 7, 36, k061524, 2},
      {"LONG.TXT", kLongDescription, -100, 782, k010225},
  };
  color.scanFlags = std::string("\x00", 1);

  FixtureArea empty{"Empty Area", "EMPTY", "", ""};
  empty.scanFlags = std::string("\x01", 1);

  FixtureArea missing{"Missing Area", "MISSING", "", ""};
  missing.files = std::nullopt;

  FixtureArea lower{"Lower Case", "uploads", "", ""};
  lower.files = std::vector<FixtureFile>{{"LOW.TXT", "Lower file", 2, 8, k061524}};
  lower.scanFlags = std::string("\x01", 1);

  bbs.areas = {general, uploads, sysop, color, empty, missing, lower};
  bbs.extended = {
      {{"First extra line", "Second extra line", "", "ignored"}},
      {{"Only line", "", "Third hidden", "Fourth hidden"}},
      {{"|10Green ^1extra", "", "", ""}},
  };
  return bbs;
}

// Every file below a directory, by relative path, with its bytes.
inline std::map<std::string, std::string> SnapshotTree(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), root).string()] =
        ReadFileBytes(entry.path().string());
  }
  return files;
}

// A door on the fake platform, in a temporary directory holding a BBS whose data directory
// is DATA\.
class ScanRig {
 public:
  ScanRig() : fake(dir.path()), door(fake.Services()) {
    door.state.DataPath = "DATA\\";
    door.state.Today = "06/20/24";
    door.state.ScanDate = "06/15/24";
    door.state.UserNumber = 1;
    door.config.ListingPath = "NEWFILES.TXT";
    ComStartup(door.serial, fake.Services());
  }

  void WriteBbs(const BbsFixture& bbs) {
    tovran::testing::WriteBbs(bbs, dir.path(), dir / "DATA");
    // The caller is the user at record 1, as the caller identification would find him.
    if (!bbs.users.empty())
      door.state.CallerRecord = DecodeUserRecord(EncodeUserRecord(bbs.users[0]));
    before_ = SnapshotTree(dir / "DATA");
  }

  // The caller's line on COM1 through the FOSSIL, with ANSI colour in the given slots.
  void CallerOnLine(bool ansi = true) {
    std::uint16_t result = 0;
    ComOpen(door.serial, 1, result, true);
    door.state.Remote = true;
    if (ansi) {
      door.state.AnsiPrefix = "\x1b[";
      const char* numbers[] = {"", "14", "7", "15", "3", "11", "14", "10", "12", "15"};
      for (int i = 1; i <= kColorSlots; ++i) door.state.ColorSlots[i].ColorNumber = numbers[i];
      MapColorSlots(door);
    }
  }

  void SysOp(std::string_view dateText) {
    door.state.SysOpMode = true;
    door.state.SysOpDateText = dateText;
    door.state.ScanDate = dateText;
  }

  void Exclude(std::initializer_list<const char*> names) {
    int j = 0;
    for (const char* name : names) {
      door.config.ExcludedDirNames[++j] = name;
      door.config.ExcludedCodes[j] = name;
    }
    door.config.ExcludedCount = static_cast<std::int16_t>(j);
  }

  // Nothing is left open but the pass's locks on the listing and the archive, which the
  // next pass or the end of the run closes.
  void ExpectNothingOpenButThePassLocks() {
    std::size_t locks = (door.files.listingLock != kNoFile ? 1u : 0u) +
                        (door.files.archiveLock != kNoFile ? 1u : 0u);
    EXPECT_EQ(fake.files.OpenCount(), locks);
    CloseAllFiles(door);
    EXPECT_EQ(fake.files.OpenCount(), 0u);
  }

  std::string Listing() const { return ReadFileBytes(dir / "NEWFILES.TXT"); }
  bool ListingExists() const { return FileExists(dir / "NEWFILES.TXT"); }

  // The BBS's files are as written, except .DIR and .SCN files the door had to create,
  // which must be empty and named in created.
  void ExpectBbsUnchanged(std::set<std::string> created = {}) const {
    auto after = SnapshotTree(dir / "DATA");
    for (const auto& [name, bytes] : before_) {
      auto it = after.find(name);
      ASSERT_NE(it, after.end()) << name << " was removed";
      EXPECT_EQ(it->second, bytes) << name << " was changed";
    }
    for (const auto& [name, bytes] : after) {
      if (before_.count(name)) continue;
      EXPECT_EQ(created.count(name), 1u) << name << " was created";
      EXPECT_TRUE(bytes.empty()) << name << " was created with content";
    }
    for (const auto& name : created) EXPECT_EQ(after.count(name), 1u) << name << " not created";
  }

  TempDir dir;
  FakePlatform fake;
  Door door;
  ChosenBoard board{door};

 private:
  std::map<std::string, std::string> before_;
};

}  // namespace tovran::testing
