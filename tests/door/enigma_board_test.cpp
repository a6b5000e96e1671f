// The scan over a small ENiGMA½ board: areas in its sort order with their read rules, file
// lines from the database in code page 437 with the pipe codes gone, upload times as local
// days on either side of a time zone, the caller from the user database, and the databases
// the door cannot read stopping the run with their names.
#include "boards/enigma/enigma_board.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "board/enigma_fixture.h"
#include "board/file_bytes.h"
#include "board_zone.h"
#include "door/listing_fixture.h"
#include "listing/area_scan.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string kRule(79, '-');

// Takes a title already centred by Title(). The tests append the expected file lines and search
// for the whole, so a match also proves that nothing stands between the column heads and the first
// file.
std::string Header(const std::string& title) {
  return std::string(79, '=') + "\r\n" + title + "\r\n" + kRule + "\r\n" +
         "Filename     Cts   Size  Description\r\n" + kRule + "\r\n";
}

// The area's title as the listing centres it in 78 columns.
std::string Title(const std::string& name) {
  // An odd blank goes to the left: "Nothing Here Yet" makes a text of 29 characters, so (78 - 29 +
  // 1) / 2 = 25 blanks stand before it and 24 after. A name may have at most 65 characters, or the
  // unsigned subtraction wraps.
  const std::string text = "FILE AREA: (" + name + ")";
  const std::size_t left = (78 - text.size() + 1) / 2;
  return std::string(left, ' ') + text + std::string(78 - left - text.size(), ' ');
}

struct EnigmaRig {
  EnigmaRig() {
    bbs = rig.dir / "BBS";
    rig.door.config.BbsPath = bbs + "/";
  }
  void Write(const EnigmaFixture& fixture) {
    WriteEnigmaBoard(fixture, bbs);
    before = SnapshotTree(bbs);
  }
  // The scan, for a caller: nothing listed ends at the Rerun / Quit prompt.
  void Scan() {
    // NewPass and ProgramEnd are the expected ends of a caller's scan, not failures. An exception
    // of another kind passes through and fails the test.
    try {
      AreaScan(rig.door);
    } catch (const NewPass&) {
    } catch (const ProgramEnd&) {
    }
  }
  void ExpectBoardUnchanged() const { EXPECT_EQ(SnapshotTree(bbs), before); }

  // Must stay declared before board, whose initialiser takes rig.door. The board is not attached
  // to the door here: each test that scans sets rig.door.board itself.
  ScanRig rig;
  std::string bbs;
  std::map<std::string, std::string> before;
  EnigmaBoard board{rig.door};
};

TEST(EnigmaBoard, SysOpListingOfTheSampleBoard) {
  ZoneFor zone("UTC0");
  EnigmaRig r;
  r.Write(SampleEnigmaBoard());
  r.rig.SysOp("12/22/26");
  r.rig.door.board = &r.board;
  AreaScan(r.rig.door);
  const std::string listing = r.rig.Listing();

  // By "sort": uploads, retro, empty, the SysOp's; the date test keeps 12/22/26 and later.
  const std::string uploads = Header(Title("Uploads & New Arrivals")) +
                              "EDGE512.ZIP    0     1k  Five hundred and twelve bytes\r\n"
                              "EDGE1535.ZIP   0     1k  An evening upload, west of Greenwich\r\n";
  // The name is too long for its column, so it gets a line of its own and the counts follow in
  // their usual columns. The literals are split after \x81, \x8B and \x94 because a hex escape
  // would swallow the c or d that follows as another digit.
  const std::string retro = Header(Title("R\x82tro Games & Demos")) +
                            "second-reality-final-1993.zip\r\n"
                            "               7  1024k  Caf\x82 f\x81r B\x81"
                            "cher ?\r\n" +
                            std::string(25, ' ') +
                            "\x9An\x8B"
                            "c\x94"
                            "d\x82 line two\r\n" +
                            std::string(25, ' ') + "line three\r\n";
  const std::string empty = Header(Title("Nothing Here Yet"));
  const std::string sysop =
      Header(Title("SysOp's Shelf")) + "SECRET.TXT     0     0k  The SysOp's notes\r\n";
  const std::size_t at[] = {listing.find(uploads), listing.find(retro), listing.find(empty),
                            listing.find(sysop)};
  // npos is the largest value of its type, so a missing last area would pass the order checks
  // below; presence is asserted first.
  for (std::size_t i = 0; i < 4; ++i) ASSERT_NE(at[i], std::string::npos) << i << "\n" << listing;
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
  EXPECT_LT(at[2], at[3]);
  // Both uploads fall on 12/21 in UTC, a day before the cut-off; the next test lists them with
  // 12/21 as its date.
  EXPECT_EQ(listing.find("EDGE511"), std::string::npos);
  EXPECT_EQ(listing.find("EDGE1536"), std::string::npos);
  // The four files listed above give 1 + 1 + 1024 + 0 = 1026k; the area without files adds
  // nothing.
  EXPECT_NE(listing.find("TOTAL of 1026k in 4 file(s)"), std::string::npos) << listing;
  r.ExpectBoardUnchanged();
}

TEST(EnigmaBoard, UploadTimesAreLocalDays) {
  // Seven hours west the uploads of 12/22 UTC before 07:00 were made on 12/21; the one of
  // 12/21 17:00 at -07:00 too.
  ZoneFor zone("MST7");
  EnigmaRig r;
  // Kept in step with the zone: in POSIX notation MST7 lies seven hours west of UTC, hence -25200
  // seconds.
  r.rig.fake.clock.utcOffset = -7 * 3600;
  r.Write(SampleEnigmaBoard());
  r.rig.SysOp("12/22/26");
  r.rig.door.board = &r.board;
  AreaScan(r.rig.door);
  const std::string listing = r.rig.Listing();
  // The totals' rule directly after the column heads shows that the area is listed with no file in
  // it.
  EXPECT_NE(listing.find(Header(Title("Uploads & New Arrivals")) + kRule + "\r\nTOTALS:"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("EDGE"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SECRET.TXT"), std::string::npos) << listing;

  // The second scan starts from a fresh state. The reset wipes Today too, so it is set again, and
  // SysOp() has to come after the reset to prepare the new pass.
  r.rig.door.state = DoorState{};
  r.rig.door.state.Today = "12/24/26";
  r.rig.SysOp("12/21/26");
  AreaScan(r.rig.door);
  const std::string all = r.rig.Listing();
  // 12/21 23:59:59 UTC is 16:59:59 on 12/21 here; 12/22 01:00 +02:00 is 16:00 on 12/21.
  EXPECT_NE(all.find("EDGE511.ZIP    0     0k  Five hundred and eleven bytes\r\n" +
                     std::string(25, ' ') + "Second line in cyan\r\n" + std::string(25, ' ') +
                     "Third line\r\n" + std::string(25, ' ') + "Fourth line, the last one\r\n"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("EDGE1536.ZIP  12     2k  A size written the older way\r\n"),
            std::string::npos)
      << all;
}

TEST(EnigmaBoard, TheCallersPassFollowsHisGroupsAndNewScanAreas) {
  ZoneFor zone("UTC0");
  struct Case {
    bool scanSetOnly;
    bool emptyListed;
  };
  // With ScanSetOnly off the caller also gets the header of the area without files; with it on
  // that area goes, while the uploads and retro areas stay. The SysOp's area is hidden from him in
  // both passes.
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    EnigmaRig r;
    r.Write(SampleEnigmaBoard());
    r.rig.door.board = &r.board;
    DoorState& s = r.rig.door.state;
    // The name matches without regard to case, while the record keeps the database's spelling,
    // "New Caller". The 0 means that the drop file gave no record number.
    s.UserNumber = r.board.FindCaller("NEW CALLER", 0, s.CallerRecord);
    EXPECT_EQ(s.UserNumber, 2);
    EXPECT_EQ(s.CallerRecord.userName.View(), "New Caller");
    // His new-scan pointer is file 2, uploaded 12/22/26 00:00 UTC: the "S" answer.
    EXPECT_EQ(s.CallerRecord.lastOnDate.View(), "12/22/26");
    EXPECT_TRUE(SetHas(s.CallerRecord.flags, 15));
    s.ScanDate = s.CallerRecord.lastOnDate.View();
    s.ScanSetOnly = c.scanSetOnly;
    r.Scan();
    const std::string listing = r.rig.Listing();
    EXPECT_NE(listing.find("EDGE512.ZIP"), std::string::npos) << listing;
    EXPECT_NE(listing.find("second-reality-final-1993.zip"), std::string::npos);
    EXPECT_EQ(listing.find("Nothing Here Yet") != std::string::npos, c.emptyListed);
    // GM[sysops]: not his.
    EXPECT_EQ(listing.find("SysOp's Shelf"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("SECRET.TXT"), std::string::npos);
    r.ExpectBoardUnchanged();
  }
}

TEST(EnigmaBoard, ReadRulesOnTheCallersRecordInATable) {
  ZoneFor zone("UTC0");
  struct Case {
    const char* acs;
    bool listed;
    bool logged;  // a rule the door cannot evaluate is the board's access problem (--check's note)
  };
  // The caller is user 2, in the group users and not in sysops. One true side of | is enough. SC
  // and NN1 cannot be evaluated, so they deny the area and are logged, NN1 even beside a true
  // GM[users]. Text that is no rule denies the area without being logged.
  const Case cases[] = {
      {"GM[users]", true, false},   {"GM[sysops]", false, false},
      {"!GM[sysops]", true, false}, {"ID2", true, false},
      {"ID1", false, false},        {"GM[sysops] | ID2", true, false},
      {"SC", false, true},          {"GM[users] & NN1", false, true},
      {"not a rule", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acs);
    EnigmaRig r;
    EnigmaFixture fixture = SampleEnigmaBoard();
    fixture.configHjson =
        std::string(
            "{\n  fileBase: {\n    areas: {\n      ruled: {\n        name: Ruled\n"
            "        acs: { read: \"") +
        c.acs + "\" }\n      }\n    }\n  }\n}\n";
    // The files must move along to the one area left, as the sample's own areas are gone from this
    // configuration.
    for (auto& f : fixture.files) f.areaTag = "ruled";
    r.Write(fixture);
    r.rig.door.board = &r.board;
    DoorState& s = r.rig.door.state;
    s.UserNumber = r.board.FindCaller("new caller", 0, s.CallerRecord);
    s.ScanDate.Clear();
    r.Scan();
    EXPECT_EQ(r.rig.Listing().find("EDGE512.ZIP") != std::string::npos, c.listed);
    // The scan is over, so the areas are opened again to ask the board directly. AccessProblem()
    // takes no area, so ReadArea(0) goes first; the problem reported is the rule's own text.
    r.board.OpenAreas();
    ASSERT_NE(r.board.ReadArea(0), nullptr);
    EXPECT_EQ(r.board.AccessProblem(), c.logged ? std::string_view(c.acs) : std::string_view());
    r.board.CloseAreas();
  }
}

// Tags longer than DOS's eight characters are left out by their whole name too.
TEST(EnigmaBoard, ExcludedTagsMatchWithoutCase) {
  ZoneFor zone("UTC0");
  const struct {
    const char* tag;
    const char* excluded;
  } cases[] = {{"Empty", "empty.dir"}, {"nothing_here_yet", "NOTHING_HERE_YET.DIR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EnigmaRig r;
    r.rig.SysOp("");
    EnigmaFixture fixture = SampleEnigmaBoard();
    const std::string from = "empty_area:";
    // Renames the area by its key in the configuration. If the fixture no longer had that key,
    // find would give npos and replace would throw, so the test cannot pass unnoticed on the old
    // tag.
    fixture.configHjson.replace(fixture.configHjson.find(from), from.size(),
                                std::string(c.tag) + ":");
    r.Write(fixture);
    r.rig.Exclude({"UPLOADS.DIR", c.excluded});
    r.rig.door.board = &r.board;
    AreaScan(r.rig.door);
    const std::string listing = r.rig.Listing();
    EXPECT_EQ(listing.find("Uploads & New Arrivals"), std::string::npos);
    EXPECT_EQ(listing.find("Nothing Here Yet"), std::string::npos);
    EXPECT_NE(listing.find("SysOp's Shelf"), std::string::npos);
  }
  {
    SCOPED_TRACE("a long tag's first twelve characters alone leave nothing out");
    EnigmaRig r;
    r.rig.SysOp("");
    EnigmaFixture fixture = SampleEnigmaBoard();
    const std::string from = "empty_area:";
    fixture.configHjson.replace(fixture.configHjson.find(from), from.size(), "nothing_here_yet:");
    r.Write(fixture);
    // These 12 characters are the length of a DOS name with its dot and extension (8 + 1 + 3). A
    // comparison cut to that length would wrongly leave out the 16-character tag.
    r.rig.Exclude({"NOTHING_HERE"});
    r.rig.door.board = &r.board;
    AreaScan(r.rig.door);
    EXPECT_NE(r.rig.Listing().find("Nothing Here Yet"), std::string::npos);
  }
}

// The stop's text names the file; what broke it is the hint.
void ExpectStopNaming(EnigmaRig& r, const std::string& file, const std::string& hint) {
  r.rig.SysOp("");
  r.rig.door.board = &r.board;
  try {
    AreaScan(r.rig.door);
    ADD_FAILURE() << "no stop for " << file;
  } catch (const IoStop& stop) {
    EXPECT_NE(stop.what.find(file), std::string::npos) << stop.what;
    EXPECT_NE(stop.hint.find(hint), std::string::npos) << stop.hint;
  }
}

TEST(EnigmaBoard, DatabasesTheDoorCannotReadStopTheRun) {
  {
    SCOPED_TRACE("damaged");
    EnigmaRig r;
    r.Write(SampleEnigmaBoard());
    std::string bytes = ReadFileBytes(r.bbs + "/db/file.sqlite3");
    // SQLite's file header takes the first 100 bytes. Left whole, it still marks the file as a
    // database, so the damage is met in the pages and this case stays apart from "not SQLite"
    // below. The replacement has the same length, so the bytes after it keep their offsets.
    bytes.replace(100, 4096, 4096, '\xA5');
    WriteFileBytes(r.bbs + "/db/file.sqlite3", bytes);
    ExpectStopNaming(r, "file.sqlite3", "damaged");
  }
  {
    SCOPED_TRACE("not SQLite");
    EnigmaRig r;
    r.Write(SampleEnigmaBoard());
    WriteFileBytes(r.bbs + "/db/file.sqlite3", "just text");
    ExpectStopNaming(r, "file.sqlite3", "not an SQLite database");
  }
  {
    SCOPED_TRACE("a -wal without its -shm");
    EnigmaRig r;
    r.Write(SampleEnigmaBoard());
    // The database itself is whole here; the added file alone must cause the stop, and the text
    // has to name the -wal.
    WriteFileBytes(r.bbs + "/db/file.sqlite3-wal", "");
    ExpectStopNaming(r, "file.sqlite3-wal", "");
  }
  {
    SCOPED_TRACE("no database");
    EnigmaRig r;
    r.Write(SampleEnigmaBoard());
    std::filesystem::remove(r.bbs + "/db/file.sqlite3");
    ExpectStopNaming(r, "file.sqlite3", "");
  }
  {
    SCOPED_TRACE("config.hjson broken");
    EnigmaRig r;
    EnigmaFixture fixture = SampleEnigmaBoard();
    fixture.configHjson = "{ fileBase: { areas: [ }";
    r.Write(fixture);
    ExpectStopNaming(r, "config.hjson", "HJSON");
  }
}

TEST(EnigmaBoard, ADatabaseAWriterHoldsStopsAfterTheWait) {
  EnigmaRig r;
  r.Write(SampleEnigmaBoard());
  // A database in rollback-journal mode (a copy, an old tool) with a writer in the middle of
  // its transaction: the door's shared lock waits out the busy timeout, then stops.
  const std::string path = r.bbs + "/db/file.sqlite3";
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  // Leaving WAL mode is essential: there a reader goes on beside a writer, and no stop would come.
  // In DELETE mode the exclusive transaction keeps readers out until it ends.
  ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  r.before = SnapshotTree(r.bbs);
  ExpectStopNaming(r, "file.sqlite3", "locked");
  // The lock is held until the scan has stopped; released earlier, it would let the door read on
  // within its wait.
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
}

TEST(EnigmaBoard, FoundByItsDatabaseAndConfiguration) {
  EnigmaRig r;
  EXPECT_FALSE(IsEnigmaBoard(r.rig.door, r.bbs));
  r.Write(SampleEnigmaBoard());
  EXPECT_TRUE(IsEnigmaBoard(r.rig.door, r.bbs));
  // The database alone is not enough: once the configuration is gone, the folder no longer counts
  // as an ENiGMA½ board.
  std::filesystem::remove(r.bbs + "/config/config.hjson");
  EXPECT_FALSE(IsEnigmaBoard(r.rig.door, r.bbs));
}

}  // namespace
}  // namespace tovran
