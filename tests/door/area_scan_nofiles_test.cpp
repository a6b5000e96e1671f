// A scan that finds no file: the caller's two messages and his Rerun / Quit choice, and the
// end of a SysOp run that leaves nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "door/door_texts.h"
#include "door/listing_fixture.h"
#include "listing/area_scan.h"
#include "support/text_pieces.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string E8 = "\x1b[1;31m";
const std::string E9 = "\x1b[1;37m";
const std::string kComplete = "                        --- File Scan is Complete ---\r\n";
const std::string kPrompt = kSlot4 + "[" + kSlot5 + "R" + kSlot4 + "]erun TOVRAN, (" + kSlot5 +
                            "Q" + kSlot4 + ")uit to BBS :";
const std::string kRerun = kSlot5 + "Rerun TOVRAN\r\n";
const std::string kQuit = kSlot5 + "Quit to BBS\r\n" + "\r\n" + "\x1b[0;37m\r\n";

struct KeyCase {
  std::string keys;
  bool rerun;
};
const KeyCase kKeys[] = {{"R", true},     {"\r", true},   {"r", true}, {"Q", false},
                         {"\x1b", false}, {"xZq", false}, {"5R", true}};

TEST(ListingNoFiles, AreasListedButNoFileSinceTheDate) {
  for (const KeyCase& c : kKeys) {
    ScanRig rig;
    rig.WriteBbs(StandardBbs());
    rig.Exclude({"UPLOADS.DIR"});
    rig.door.state.ScanDate = "01/01/26";
    rig.CallerOnLine();
    rig.fake.fossil.CallerTypes(c.keys, 1000);
    const std::string why = "\r\n" + E8 + "There are NO Files Since Specified Date of [" + E9 +
                            "01/01/26" + E8 + "]\r\n" + "\r\n";
    if (c.rerun) {
      EXPECT_THROW(AreaScan(rig.door), NewPass);
    } else {
      EXPECT_THROW(AreaScan(rig.door), ProgramEnd);
    }
    const std::string& sent = rig.fake.fossil.sent;
    EXPECT_TRUE(EndsWith(sent, kComplete + why + kPrompt + (c.rerun ? kRerun : kQuit)))
        << "keys " << c.keys << "\n"
        << sent.substr(sent.size() > 400 ? sent.size() - 400 : 0);
    EXPECT_EQ(sent.find("TOTAL of"), std::string::npos);
    EXPECT_FALSE(rig.ListingExists());
    rig.ExpectNothingOpenButThePassLocks();
    rig.ExpectBbsUnchanged({"MISSING.DIR", "MISSING.SCN"});
  }
}

TEST(ListingNoFiles, NoAreaPassedTheTests) {
  BbsFixture bbs;
  bbs.dataDirectory = "DATA\\";
  bbs.users.push_back({"JOHN DOE"});  // security level 10
  FixtureArea high{"High", "HIGH", "S90"};
  high.files = std::vector<FixtureFile>{{"A.ZIP", "a", 1, 8, k061524}};
  FixtureArea other{"Other", "OTHER", "", "D90"};
  other.files = std::vector<FixtureFile>{{"B.ZIP", "b", 1, 8, k061524}};
  bbs.areas = {high, other};
  for (const KeyCase& c : {kKeys[0], kKeys[3]}) {
    ScanRig rig;
    rig.WriteBbs(bbs);
    rig.CallerOnLine();
    rig.fake.fossil.CallerTypes(c.keys, 1000);
    const std::string why = "\r\n" + E8 + "There are NO Files in the FileList...\r\n" + "\r\n";
    if (c.rerun) {
      EXPECT_THROW(AreaScan(rig.door), NewPass);
    } else {
      EXPECT_THROW(AreaScan(rig.door), ProgramEnd);
    }
    EXPECT_TRUE(
        EndsWith(rig.fake.fossil.sent, kComplete + why + kPrompt + (c.rerun ? kRerun : kQuit)))
        << rig.fake.fossil.sent;
    EXPECT_FALSE(rig.door.state.AreaGranted);
    EXPECT_TRUE(rig.door.state.NoAreaListed);
    EXPECT_FALSE(rig.ListingExists());
    // The scan flags were read, so the missing ones were created.
    rig.ExpectBbsUnchanged({"HIGH.SCN", "OTHER.SCN"});
  }
}

// The local row that begins with text, 0 when there is none.
int RowBeginning(const CellScreen& screen, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (screen.RowText(row).rfind(text, 0) == 0) return row;
  }
  return 0;
}

TEST(ListingNoFiles, SysOpRunEndsWithNothingLeft) {
  struct Case {
    const char* dateText;
    bool noAreas;
    const char* shown;
  };
  for (const Case& c : {Case{"01/01/26", false, "01/01/26"}, Case{"", true, "06/20/24"}}) {
    ScanRig rig;
    BbsFixture bbs = StandardBbs();
    if (c.noAreas) bbs.areas.clear();
    rig.WriteBbs(bbs);
    rig.SysOp(c.dateText);
    try {
      AreaScan(rig.door);
      FAIL() << "a SysOp run without files ends the program";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 0);
    }
    const CellScreen& screen = rig.fake.screen;
    std::string line = std::string("No files since specified date of [") + c.shown + "]";
    int row = RowBeginning(screen, line);
    ASSERT_NE(row, 0) << line;
    EXPECT_EQ(screen.At(1, row).attribute, 9);
    EXPECT_EQ(screen.At(35, row).attribute, 11);
    EXPECT_EQ(screen.At(43, row).attribute, 9);
    // The progress line keeps the final count, the completion words after it.
    EXPECT_NE(
        RowBeginning(screen, "         0                        --- File Scan is Complete ---"), 0);
    EXPECT_FALSE(rig.ListingExists());
    EXPECT_EQ(rig.fake.files.OpenCount(), 0u);
    rig.ExpectBbsUnchanged(c.noAreas ? std::set<std::string>{}
                                     : std::set<std::string>{"MISSING.DIR"});
  }
}

}  // namespace
}  // namespace tovran
