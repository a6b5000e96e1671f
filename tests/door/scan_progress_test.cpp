// What the caller and the SysOp see during the scan: the progress frame and line, the status
// line, and the ways the scan is aborted.
#include "listing/scan_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_texts.h"
#include "door/listing_fixture.h"
#include "listing/area_scan.h"
#include "support/text_pieces.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string E7 = "\x1b[1;32m";
const std::string E8 = "\x1b[1;31m";
const std::string E9 = "\x1b[1;37m";

std::string Times(std::size_t n, std::string_view piece) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

constexpr const char* kForty = "Forty character area title for progress.";

BbsFixture OneArea() {
  BbsFixture bbs;
  bbs.dataDirectory = "DATA\\";
  bbs.users.push_back({"JOHN DOE"});
  FixtureArea area{kForty, "FORTY"};
  area.files = std::vector<FixtureFile>{{"A.ZIP", "first", 1, 4, k061524},
                                        {"B.ZIP", "second", 1, 4, k061524}};
  area.scanFlags = std::string("\x01", 1);
  bbs.areas = {area};
  return bbs;
}

TEST(ListingProgress, TheBytesTheCallerReceivesForOneArea) {
  ScanRig rig;
  rig.WriteBbs(OneArea());
  rig.CallerOnLine();
  AreaScan(rig.door);
  const std::string frame = "\r\n" + kSlot4 + "Press and Hold <" + kSlot5 + "Esc" + kSlot4 +
                            "> to Abort FileList Making Process...\r\n\r\n\r\n" + kSlot4 + "\xDA" +
                            kSlot5 + " Files in Listing " + kSlot4 + "\xBF \xDA" +
                            std::string(23, '\xC4') + kSlot5 + " Scanning " + kSlot4 +
                            std::string(23, '\xC4') + "\xBF\r\n" + "\xB3" + Blanks(18) +
                            "\xB3 \xB3" + Blanks(56) + "\xB3\r\n" + Blanks(9) + E7 + "0";
  const std::string area = E7 + Blanks(13) + kForty + " - " + E9 + "File #" + "1\b" + "2\b";
  const std::string totals = Blanks(5) + Times(77, "\b \b") + kSlot4 + Blanks(9) + E7 + "2";
  const std::string complete = Blanks(1) + Times(9, "\b \b") + Blanks(75) + Times(77, "\b \b") +
                               kSlot4 + Blanks(9) + E7 + "2" + E7 +
                               "                        --- File Scan is Complete ---\r\n";
  const std::string total = "\r\n\r\n" + E8 + "TOTAL of 2k in 2 file(s)\r\n" + "\r\n";
  EXPECT_EQ(rig.fake.fossil.sent, "\r\n" + frame + area + totals + complete + total);
  // The local screen saw the same characters: its last progress row ends with the count.
  EXPECT_EQ(rig.fake.clock.pauses, (std::vector<int>{500, 500}));
  rig.ExpectBbsUnchanged();
}

// The pauses at the end of the scan only let the SysOp read his screen: a SysOp run without
// a console skips them; a caller's run keeps them whether or not there is a console.
TEST(ListingProgress, ReadingPausesOnlyWhereSomebodyReads) {
  struct Case {
    bool sysOp;
    bool headless;
    std::vector<int> pauses;
  };
  for (const Case& c : {Case{true, true, {}}, Case{true, false, {500, 500}},
                        Case{false, true, {500, 500}}, Case{false, false, {500, 500}}}) {
    SCOPED_TRACE(std::string(c.sysOp ? "SysOp" : "caller") + (c.headless ? ", headless" : ""));
    ScanRig rig;
    rig.WriteBbs(OneArea());
    rig.fake.Services().headless = c.headless;
    if (c.sysOp) {
      rig.SysOp("");
    } else {
      rig.CallerOnLine();
    }
    AreaScan(rig.door);
    EXPECT_EQ(rig.fake.clock.pauses, c.pauses);
    EXPECT_NE(rig.Listing().find("TOTAL of 2k in 2 file(s)"), std::string::npos);
  }
}

// The record counter of a large area reaches the caller byte for byte as it is written, in
// a few large blocks instead of a write for every byte.
TEST(ListingProgress, CallerOutputOfALargeAreaGoesInLargeBlocks) {
  BbsFixture bbs;
  bbs.dataDirectory = "DATA\\";
  FixtureArea area{"Big", "BIG"};
  std::vector<FixtureFile> files;
  const int count = 1500;
  for (int i = 1; i <= count; ++i)
    files.push_back({"F" + std::to_string(i) + ".ZIP", "x", 1, 8, k061524});
  area.files = files;
  area.scanFlags = std::string("\x01", 1);
  bbs.areas = {area};
  ScanRig rig;
  rig.WriteBbs(bbs);
  rig.CallerOnLine();
  AreaScan(rig.door);

  std::string counters;
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(i);
    counters += n + std::string(n.size(), '\b');
  }
  const std::string& sent = rig.fake.fossil.sent;
  std::size_t at = sent.find(E9 + "File #");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(sent.substr(at + E9.size() + 6, counters.size()), counters);
  EXPECT_EQ(rig.fake.fossil.singleSends, 0u);
  std::size_t total = 0;
  std::size_t largest = 0;
  for (std::size_t block : rig.fake.fossil.blocks) {
    total += block;
    largest = std::max(largest, block);
    EXPECT_LE(block, kGatherBytes + 255);
  }
  EXPECT_EQ(total, sent.size());
  EXPECT_GE(largest, kGatherBytes);
  EXPECT_LT(rig.fake.fossil.blocks.size(), sent.size() / 1000);
}

TEST(ListingProgress, RunningFileCountIsCentredUnderItsHeading) {
  struct Case {
    std::int32_t totalFiles;
    std::string shown;
  };
  for (const Case& c : {Case{0, Blanks(9) + E7 + "0"}, Case{100, Blanks(8) + E7 + "100"},
                        Case{2147483647, Blanks(4) + E7 + "2147483647"}}) {
    ScanRig rig;
    rig.CallerOnLine();
    ASSERT_EQ(rig.door.files.listing.Create(rig.fake.files, "NEWFILES.TXT"), kDosOk);
    rig.fake.screen.GotoXY(30, 5);
    rig.door.state.TotalFiles = c.totalFiles;
    AreaTotalsStep(rig.door);
    EXPECT_EQ(rig.fake.fossil.sent, Blanks(48) + Times(77, "\b \b") + kSlot4 + c.shown);
    ASSERT_EQ(rig.door.files.listing.Close(), kDosOk);
  }
}

TEST(ListingProgress, SysOpProgressIsLocalWithFixedColours) {
  ScanRig rig;
  rig.SysOp("");
  rig.door.state.AreaTitle = "Games";
  ScanProgress(rig.door, 3, "S20");
  const CellScreen& screen = rig.fake.screen;
  EXPECT_EQ(screen.RowText(1), Blanks(80));
  EXPECT_EQ(screen.RowText(2), "Press <Esc> to Abort FileList Making Process..." + Blanks(80 - 47));
  EXPECT_EQ(screen.At(1, 2).attribute, 9);
  EXPECT_EQ(screen.At(8, 2).attribute, 11);
  EXPECT_EQ(screen.At(11, 2).attribute, 9);
  EXPECT_EQ(screen.RowText(5), "\xDA Files in Listing \xBF \xDA" + std::string(23, '\xC4') +
                                   " Scanning " + std::string(23, '\xC4') + "\xBF ");
  EXPECT_EQ(screen.At(1, 5).attribute, 9);
  EXPECT_EQ(screen.At(2, 5).attribute, 11);
  EXPECT_EQ(screen.At(20, 5).attribute, 9);
  EXPECT_EQ(screen.RowText(6), "\xB3" + Blanks(18) + "\xB3 \xB3" + Blanks(56) + "\xB3 ");
  std::string progress = Blanks(9) + "0" + Blanks(31) + "Games - File #";
  EXPECT_EQ(screen.RowText(7), progress + Blanks(80 - progress.size()));
  EXPECT_EQ(screen.At(10, 7).attribute, 14);
  EXPECT_EQ(screen.At(42, 7).attribute, 14);
  EXPECT_TRUE(rig.door.state.ProgressBoxShown);
  // No status line in a SysOp run: rows 24 and 25 stay blank.
  EXPECT_EQ(screen.RowText(24), Blanks(80));

  // The frame is drawn once a pass; later areas only write their part of the progress line.
  rig.fake.screen.GotoXY(1, 10);
  rig.door.state.AreaTitle = "More";
  ScanProgress(rig.door, 0, "");
  std::string more = Blanks(31) + "More - File #";
  EXPECT_EQ(screen.RowText(10), more + Blanks(80 - more.size()));
  EXPECT_EQ(screen.RowText(11), Blanks(80));
}

TEST(ListingProgress, StatusLineNamesTheArea) {
  struct Case {
    std::string title;
    std::uint16_t areaIndex;
    std::int16_t n;
    std::string acs;
    std::string row;  // columns 1 to 79
  };
  const std::string forty = kForty;
  const Case cases[] = {
      {"Games", 2, 12, "S20", Blanks(23) + " #3 Games * 12 File(s) * ACS=S20" + Blanks(24)},
      // 77 characters are centred with one blank; 78 start in column 1.
      {forty, 0, 32767, std::string(10, 'a'),
       " " + (" #1 " + forty + " * 32767 File(s) * ACS=" + std::string(10, 'a')) + " "},
      {forty, 0, 32767, std::string(11, 'a'),
       " #1 " + forty + " * 32767 File(s) * ACS=" + std::string(11, 'a') + " "},
      // A longer line is cut at column 79 rather than scroll the screen.
      {forty, 0, 32767, std::string(40, 'a'),
       (" #1 " + forty + " * 32767 File(s) * ACS=" + std::string(40, 'a')).substr(0, 79)},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    CellScreen& screen = rig.fake.screen;
    screen.SetWindow(1, 1, 80, 23);
    screen.Write("top row");
    screen.GotoXY(12, 9);
    rig.door.state.AreaIndex = c.areaIndex;
    AreaStatusLine(rig.door, 12, 9, c.title, c.n, c.acs);
    ASSERT_EQ(c.row.size(), 79u);
    EXPECT_EQ(screen.RowText(24), c.row + " ") << c.acs;
    std::size_t mark = c.row.find(" * ");
    EXPECT_EQ(screen.At(1, 24).attribute, 112);
    EXPECT_EQ(screen.At(static_cast<int>(mark) + 1, 24).attribute, 124);
    EXPECT_EQ(screen.At(static_cast<int>(mark) + 4, 24).attribute, 112);
    EXPECT_EQ(screen.At(79, 24).attribute, 112);
    EXPECT_EQ(screen.RowText(1).substr(0, 7), "top row");
    EXPECT_EQ(screen.WindowBottom(), 23);
    EXPECT_EQ(screen.WhereX(), 12);
    EXPECT_EQ(screen.WhereY(), 9);
    EXPECT_EQ(screen.Attribute(), 7);
  }
}

const std::string kAbortMessage = "\r\n\r\n" + kSlot4 +
                                  "TOVRAN...Aborted during FileList Process...Press <" + kSlot5 +
                                  "Enter" + kSlot4 + "> to Continue...";

// Whatever the caller sends during the scan is consumed; two Esc in a row abort it.
TEST(ListingAbort, EscEscFromTheCaller) {
  struct Case {
    std::string typed;
    bool aborts;
  };
  for (const Case& c : {Case{"\x1b", false}, Case{"x", false},
                        Case{"\x1b"
                             "A\x1b",
                             false},
                        Case{"\x1b\x1b", true}, Case{"A\x1b\x1b", true}}) {
    ScanRig rig;
    rig.WriteBbs(StandardBbs());
    rig.Exclude({"UPLOADS.DIR"});
    rig.CallerOnLine();
    rig.fake.fossil.CallerTypes(c.typed);
    rig.fake.fossil.CallerTypes("\r", 1000);
    if (c.aborts) {
      EXPECT_THROW(AreaScan(rig.door), NewPass);
      EXPECT_EQ(rig.fake.fossil.sent, "\r\n" + kAbortMessage) << c.typed;
      EXPECT_FALSE(rig.ListingExists());
      EXPECT_FALSE(rig.door.files.listing.IsOpen());
      rig.ExpectBbsUnchanged();
    } else {
      AreaScan(rig.door);
      EXPECT_EQ(rig.fake.fossil.sent.find("Aborted"), std::string::npos) << c.typed;
      EXPECT_TRUE(rig.ListingExists());
      EXPECT_EQ(rig.door.state.TotalFiles, 10);
      rig.ExpectBbsUnchanged({"MISSING.DIR", "MISSING.SCN"});
    }
    rig.ExpectNothingOpenButThePassLocks();
  }
}

TEST(ListingAbort, LocalEscInCallerMode) {
  ScanRig rig;
  rig.WriteBbs(StandardBbs());
  rig.CallerOnLine();
  rig.fake.keyboard.Type("\x1b");
  rig.fake.keyboard.Type("\r", 1000);
  EXPECT_THROW(AreaScan(rig.door), NewPass);
  EXPECT_EQ(rig.fake.fossil.sent, "\r\n" + kAbortMessage);
  EXPECT_FALSE(rig.ListingExists());
  EXPECT_EQ(rig.fake.files.OpenCount(), 0u);
  rig.ExpectBbsUnchanged();
}

TEST(ListingAbort, LocalEscInSysOpMode) {
  ScanRig rig;
  rig.WriteBbs(StandardBbs());
  rig.SysOp("");
  // A key that is not Esc is taken and does nothing.
  rig.fake.keyboard.Type("x\x1b");
  try {
    AreaScan(rig.door);
    FAIL() << "the SysOp's Esc must end the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_FALSE(rig.ListingExists());
  bool shown = false;
  for (int row = 1; row <= 25; ++row) {
    std::string text = rig.fake.screen.RowText(row);
    if (text.rfind("TOVRAN...Aborted during FileList Process...", 0) == 0) {
      shown = true;
      EXPECT_EQ(rig.fake.screen.At(1, row).attribute, 9);
    }
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(rig.fake.files.OpenCount(), 0u);
  rig.ExpectBbsUnchanged();
}

TEST(ListingAbort, CarrierLostEndsTheRun) {
  ScanRig rig;
  rig.WriteBbs(StandardBbs());
  rig.CallerOnLine();
  // The caller's last character arrives as he hangs up.
  rig.fake.fossil.CallerTypes("\x1b");
  rig.fake.fossil.carrier = false;
  try {
    AreaScan(rig.door);
    FAIL() << "a lost carrier must end the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_FALSE(rig.ListingExists());
  EXPECT_EQ(rig.fake.fossil.sent, "");
  EXPECT_EQ(rig.fake.files.OpenCount(), 0u);
  rig.ExpectBbsUnchanged();
}

TEST(ListingAbort, RequestToStopEndsTheRun) {
  for (bool sysOp : {false, true}) {
    ScanRig rig;
    rig.WriteBbs(StandardBbs());
    if (sysOp) {
      rig.SysOp("");
    } else {
      rig.CallerOnLine();
    }
    rig.fake.process.stopRequested = true;
    EXPECT_THROW(AreaScan(rig.door), ProgramEnd);
    EXPECT_FALSE(rig.ListingExists());
    EXPECT_EQ(rig.fake.files.OpenCount(), 0u);
    rig.ExpectBbsUnchanged();
  }
}

// A SysOp run without a keyboard looks only for a request to stop: it lists the same bytes
// as with one, and a stop still ends it with the listing deleted.
TEST(ListingAbort, SysOpRunWithoutKeyboardListsTheSameAndStillStops) {
  std::string withKeyboard;
  for (bool attached : {true, false}) {
    ScanRig rig;
    rig.WriteBbs(StandardBbs());
    rig.SysOp("");
    rig.fake.keyboard.attached = attached;
    AreaScan(rig.door);
    if (attached) {
      withKeyboard = rig.Listing();
    } else {
      EXPECT_EQ(rig.Listing(), withKeyboard);
    }
  }
  ASSERT_NE(withKeyboard.find("TOTAL of "), std::string::npos);
  ScanRig rig;
  rig.WriteBbs(StandardBbs());
  rig.SysOp("");
  rig.fake.keyboard.attached = false;
  rig.fake.process.stopRequested = true;
  EXPECT_THROW(AreaScan(rig.door), ProgramEnd);
  EXPECT_FALSE(rig.ListingExists());
  EXPECT_EQ(rig.fake.files.OpenCount(), 0u);
  rig.ExpectBbsUnchanged();
}

}  // namespace
}  // namespace tovran
