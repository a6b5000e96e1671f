// The scan over a small WWIV board: directories in dirs.json's order with their access
// expressions, .dir records with their heart, pipe and ANSI codes gone, extended lines from
// the .ext, upload times as local days, the caller from user.lst, and the files the door
// cannot read stopping the run with their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/file_bytes.h"
#include "board/wwiv_fixture.h"
#include "board_zone.h"
#include "boards/wwiv/wwiv_board.h"
#include "door/listing_fixture.h"
#include "listing/area_scan.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string kRule(79, '-');

// Builds the heading the listing puts over a directory. The title is centred in 78 columns,
// between rules of 79, with an odd blank going to the left: "Nothing Here Yet" makes 29
// characters, so 25 blanks stand before it and 24 after. The name may have at most 65 characters,
// or the subtraction for the right side wraps around.
std::string Header(const std::string& name) {
  const std::string text = "FILE AREA: (" + name + ")";
  const std::size_t left = (78 - text.size() + 1) / 2;
  return std::string(79, '=') + "\r\n" + std::string(left, ' ') + text +
         std::string(78 - left - text.size(), ' ') + "\r\n" + kRule + "\r\n" +
         "Filename     Cts   Size  Description\r\n" + kRule + "\r\n";
}

// Joins a WWIV board on disk to a door that scans it. Write lays the fixture out in a WWIV folder
// and takes a snapshot, a test sets door.board to the rig's board, and a scan then writes the
// listing that the test searches. SysOp tests call AreaScan directly, while caller tests look the
// user up with Caller and go through Scan. The door is given no board until the test does so.
struct WwivRig {
  WwivRig() {
    bbs = rig.dir / "WWIV";
    rig.door.config.BbsPath = bbs + "/";
  }
  void Write(const WwivFixture& fixture) {
    WriteWwivBoard(fixture, bbs);
    before = SnapshotTree(bbs);
  }
  // A caller's scan may end by throwing NewPass or ProgramEnd. Both are taken here as a normal
  // end, so that the test can go on to read the listing.
  void Scan() {
    try {
      AreaScan(rig.door);
    } catch (const NewPass&) {
    } catch (const ProgramEnd&) {
    }
  }
  // FindCaller fills CallerRecord and returns the user's number; a scan for a caller needs both in
  // the state.
  void Caller(const char* name) {
    DoorState& s = rig.door.state;
    s.UserNumber = board.FindCaller(name, 0, s.CallerRecord);
  }
  // Compares with the snapshot taken by Write, so Write has to come first.
  void ExpectBoardUnchanged() const { EXPECT_EQ(SnapshotTree(bbs), before); }

  ScanRig rig;
  std::string bbs;
  std::map<std::string, std::string> before;
  // Built from rig.door, so it has to stay below rig.
  WwivBoard board{rig.door};
};

// Sizes are rounded to the nearest k, with halves going up: 511 bytes give 0k, 512 and 1535 give
// 1k, and 1536 gives 2k. The offline file shows no size but still counts, which makes its
// directory 1 + 1 + 2 = 4k.
TEST(WwivBoard, SysOpListingOfTheSampleBoard) {
  ZoneFor zone("UTC0");
  WwivRig r;
  r.Write(SampleWwivBoard());
  r.rig.SysOp("12/22/26");
  r.rig.door.board = &r.board;
  AreaScan(r.rig.door);
  const std::string listing = r.rig.Listing();

  // Accented letters are expected as single DOS code page bytes. The literal is split before
  // "cher" because c is a hex digit and would otherwise become part of the \x81 escape.
  const std::string expected[] = {
      Header("Sysop uploads") + "SECRET  .TXT   0     0k  Notes\r\n",
      Header("New Uploads & Arrivals") +
          "EDGE512 .ZIP   0     1k  Five hundred and twelve\r\n"
          "EDGE1535.ZIP   0     1k  Fifteen thirty-five\r\n"
          "EDGE1536.ZIP   OFFLINE   Fifteen thirty-six, downloaded\r\n" +
          kRule + "\r\nTOTALS:              4k  in 3 file(s)\r\n",
      Header("Text in UTF-8") +
          "CAFE    .TXT   0  1024k  Caf\x82 f\x81r B\x81"
          "cher ?\r\n",
      Header("Nothing Here Yet") + kRule + "\r\nTOTALS:              0k  in 0 file(s)\r\n",
      // No .dir yet: an empty directory.
      Header("Made but never used") + kRule + "\r\nTOTALS:              0k  in 0 file(s)\r\n",
  };
  // Each heading must be found no earlier than the one before, which holds the listing to the
  // order of the directories.
  std::size_t last = 0;
  for (const std::string& area : expected) {
    const std::size_t at = listing.find(area);
    ASSERT_NE(at, std::string::npos) << area << "\n" << listing;
    EXPECT_GE(at, last);
    last = at;
  }
  // EDGE511 was uploaded on 12/21, the day before the date asked for.
  EXPECT_EQ(listing.find("EDGE511"), std::string::npos);
  // The directories add up to 0 + 4 + 1024 k, and to 1 + 3 + 1 files.
  EXPECT_NE(listing.find("TOTAL of 1028k in 5 file(s)"), std::string::npos) << listing;
  r.ExpectBoardUnchanged();
}

TEST(WwivBoard, ExtendedLinesAndLocalDays) {
  // Seven hours west: 12/22 00:00 UTC is 12/21, 07:00 UTC is midnight of 12/22.
  ZoneFor zone("MST7");
  WwivRig r;
  // The fake clock's offset has to agree with the zone set above: seven hours west is -25200
  // seconds.
  r.rig.fake.clock.utcOffset = -7 * 3600;
  r.Write(SampleWwivBoard());
  r.rig.SysOp("12/22/26");
  r.rig.door.board = &r.board;
  AreaScan(r.rig.door);
  std::string listing = r.rig.Listing();
  // Midnight UTC is 17:00 of 12/21 here, so this file now falls before the date asked for, and
  // EDGE1535 comes first under the heading.
  EXPECT_EQ(listing.find("EDGE512"), std::string::npos) << listing;
  EXPECT_NE(listing.find(Header("New Uploads & Arrivals") +
                         "EDGE1535.ZIP   0     1k  Fifteen thirty-five\r\n"),
            std::string::npos)
      << listing;

  // The same door scans a second time, so the state of the first run is cleared. That clears Today
  // too, which is why it is set again.
  r.rig.door.state = DoorState{};
  r.rig.door.state.Today = "12/24/26";
  r.rig.SysOp("12/21/26");
  AreaScan(r.rig.door);
  listing = r.rig.Listing();
  // The description starts after 25 columns: 12 for the name, 4 for the count, 7 for the size and
  // 2 blanks. Extended lines are set in by as much.
  const std::string blanks(25, ' ');
  EXPECT_NE(listing.find("EDGE511 .ZIP   0     0k  Five hundred and eleven bytes\r\n" + blanks +
                         "Second line in cyan\r\n" + blanks + "Third line\r\n" + blanks +
                         "Fourth line\r\nEDGE512 .ZIP"),
            std::string::npos)
      << listing;
}

TEST(WwivBoard, TheCallersPass) {
  ZoneFor zone("UTC0");
  WwivRig r;
  r.Write(SampleWwivBoard());
  r.rig.door.board = &r.board;
  // The name is given in small letters and still finds the user, whose record holds it in
  // capitals.
  r.Caller("new caller");
  DoorState& s = r.rig.door.state;
  EXPECT_EQ(s.UserNumber, 2);
  EXPECT_EQ(s.CallerRecord.userName.View(), "NEW CALLER");
  EXPECT_EQ(s.CallerRecord.sl, 10);
  // His last file scan, 12/22/26 00:00 UTC, is the "S" answer.
  EXPECT_EQ(s.CallerRecord.lastOnDate.View(), "12/22/26");
  EXPECT_EQ(s.CallerRecord.birthDate.View(), "02/29/00");
  EXPECT_TRUE(SetHas(s.CallerRecord.flags, 15));
  s.ScanDate = s.CallerRecord.lastOnDate.View();
  r.Scan();
  const std::string listing = r.rig.Listing();
  EXPECT_EQ(listing.find("Sysop uploads"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Text in UTF-8"), std::string::npos);
  EXPECT_NE(listing.find("EDGE512 .ZIP   0     1k  Five hundred and twelve\r\n"),
            std::string::npos);
  EXPECT_NE(listing.find("Made but never used"), std::string::npos);
  // Only the three EDGE files count, 1 + 1 + 2 = 4k; the directories closed to this caller add
  // nothing.
  EXPECT_NE(listing.find("TOTAL of 4k in 3 file(s)"), std::string::npos) << listing;
  r.ExpectBoardUnchanged();
}

// Each expression guards the directory that holds EDGE512, so finding that file in the listing
// tells whether the caller was let in. An expression that cannot be parsed, such as "user.sl >=",
// keeps the caller out but is not reported by AccessProblem.
TEST(WwivBoard, AccessExpressionsInATable) {
  ZoneFor zone("UTC0");
  struct Case {
    const char* acs;
    bool listed;
    bool beyond;  // named for --check: it tests what no record holds
  };
  // The caller: SL 10, DSL 10, AR A and C.
  const Case cases[] = {
      {"", true, false},
      {"user.sl >= 10", true, false},
      {"user.sl > 10", false, false},
      {"user.dsl == 10 && user.ar == 'A'", true, false},
      {"user.ar == 'B'", false, false},
      {"user.ar == 'B' || user.ar == 'C'", true, false},
      {"!(user.sl >= 255)", true, false},
      {"user.sysop", false, false},
      {"user.cosysop", false, true},
      {"user.sl >=", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acs);
    WwivRig r;
    WwivFixture fixture = SampleWwivBoard();
    fixture.dirs.resize(2);
    fixture.dirs[1].acs = c.acs;
    // Bit 0 stands for A and bit 2 for C, so B, which would be 0x2, is not set.
    fixture.users[1].ar = 0x1 | 0x4;
    r.Write(fixture);
    r.rig.door.board = &r.board;
    r.Caller("NEW CALLER");
    // With no date asked for, EDGE512 can be missing only because access was refused.
    r.rig.door.state.ScanDate.Clear();
    r.Scan();
    EXPECT_EQ(r.rig.Listing().find("EDGE512") != std::string::npos, c.listed);
    // The directory is read again by hand, as AccessProblem is asked about the area just read.
    // ReadArea returns the record even where the caller is refused.
    r.board.OpenAreas();
    ASSERT_NE(r.board.ReadArea(1), nullptr);
    EXPECT_EQ(r.board.AccessProblem(), c.beyond ? std::string_view(c.acs) : std::string_view());
    r.board.CloseAreas();
  }
}

TEST(WwivBoard, ExcludedFileNamesMatchWithoutCase) {
  WwivRig r;
  r.Write(SampleWwivBoard());
  // An empty date lists files of any day, so this test needs no zone.
  r.rig.SysOp("");
  r.rig.Exclude({"uploads.dir", "Empty.DIR"});
  r.rig.door.board = &r.board;
  AreaScan(r.rig.door);
  const std::string listing = r.rig.Listing();
  EXPECT_EQ(listing.find("New Uploads"), std::string::npos);
  EXPECT_EQ(listing.find("Nothing Here Yet"), std::string::npos);
  EXPECT_NE(listing.find("Text in UTF-8"), std::string::npos);
}

// Each row damages a complete board after it is written, so the one broken file is the cause of
// the stop. The message must contain that file's name.
TEST(WwivBoard, FilesTheDoorCannotReadStopTheRun) {
  struct Case {
    const char* name;
    std::function<void(const std::string& bbs)> spoil;
    const char* named;
  };
  const Case cases[] = {
      {"a .dir cut short",
       [](const std::string& bbs) {
         const std::string path = bbs + "/data/UPLOADS.dir";
         std::string bytes = ReadFileBytes(path);
         // Ten bytes less leaves the last record incomplete.
         WriteFileBytes(path, bytes.substr(0, bytes.size() - 10));
       },
       "UPLOADS.dir"},
      {"no data folder", [](const std::string& bbs) { std::filesystem::remove_all(bbs + "/data"); },
       "dirs.json"},
      {"dirs.json not JSON",
       [](const std::string& bbs) { WriteFileBytes(bbs + "/data/dirs.json", "{\"dirs\": ["); },
       "dirs.json"},
      {"no config.json",
       [](const std::string& bbs) { std::filesystem::remove(bbs + "/config.json"); },
       "config.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WwivRig r;
    r.Write(SampleWwivBoard());
    c.spoil(r.bbs);
    r.rig.SysOp("");
    r.rig.door.board = &r.board;
    try {
      AreaScan(r.rig.door);
      // Unlike FAIL, this does not return from the test, so the remaining rows still run.
      ADD_FAILURE() << "no stop";
    } catch (const IoStop& stop) {
      EXPECT_NE(stop.what.find(c.named), std::string::npos) << stop.what;
    }
  }
}

TEST(WwivBoard, FoundByItsConfigurationAndDirectories) {
  WwivRig r;
  EXPECT_FALSE(IsWwivBoard(r.rig.door, r.bbs));
  r.Write(SampleWwivBoard());
  EXPECT_TRUE(IsWwivBoard(r.rig.door, r.bbs));
  // config.json is still there, so the answer shows that it is not enough without dirs.json.
  std::filesystem::remove(r.bbs + "/data/dirs.json");
  EXPECT_FALSE(IsWwivBoard(r.rig.door, r.bbs));
}

}  // namespace
}  // namespace tovran
