// The listing, byte for byte, for the fixture BBS in caller and SysOp mode, with and without
// header and footer.
#include "listing/area_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "door/listing_fixture.h"
#include "support/text_pieces.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string kCrLf = "\r\n";
std::string Line(std::string_view text) {
  return std::string(text) + kCrLf;
}
std::string Rule(char c) {
  return std::string(79, c) + kCrLf;
}

std::string Title(std::string_view dateLine, std::size_t dateBlanks, std::string_view areasLine,
                  std::size_t areasBlanks) {
  std::string out = kCrLf + kCrLf +
                    Line("                Date TOVRAN made this FileListing: [06/20/24]") + kCrLf +
                    Line(Blanks(dateBlanks) + std::string(dateLine) + Blanks(dateBlanks)) + kCrLf;
  if (!areasLine.empty()) {
    out += Line(Blanks(areasBlanks) + std::string(areasLine) + Blanks(areasBlanks)) + kCrLf;
  }
  return out;
}

std::string AreaHeader(std::size_t front, std::string_view title, std::size_t back) {
  return Rule('=') +
         Line(Blanks(front) + "FILE AREA: (" + std::string(title) + ")" + Blanks(back)) +
         Rule('-') + Line("Filename     Cts   Size  Description") + Rule('-');
}

std::string Totals(std::string_view middle) {
  return Rule('-') + Line("TOTALS: " + std::string(middle)) + Rule('=') + kCrLf + kCrLf + kCrLf;
}
const std::string kNoTotals = Totals("             0k  in 0 file(s)");

std::string Ending(std::size_t front, std::string_view total, std::size_t back) {
  return kNoTotals + Rule('*') + kCrLf + Line(Blanks(front) + std::string(total) + Blanks(back)) +
         kCrLf + Rule('*') + kCrLf + kCrLf;
}

std::string Extended(std::string_view text) {
  return Line(Blanks(25) + std::string(text));
}

// GENERAL, files of 06/15/24 and later.
const std::string kGeneralSince =
    AreaHeader(26, "General Files", 26) + Line("README.TXT   5     2k  Read this first") +
    Line("GONE.ARJ   OFFLINE   Not on line") + Line("PART.LZH   RESUME    Half sent") +
    Line("NEW.EXE   UNVALID   Awaiting check") + Line("TOOLS.ZIP  12    13k  Handy tools") +
    Extended("First extra line") + Extended("Second extra line") +
    Line("DOCS.ZIP   3     3k  Manuals") + Extended("Only line") +
    Line("MISC.TXT   0     0k  Odds and ends") + Totals("           119k  in 7 file(s)");

// GENERAL, every file.
const std::string kGeneralAll =
    AreaHeader(26, "General Files", 26) + Line("README.TXT   5     2k  Read this first") +
    Line("OLD.ZIP   1    10k  An old file") + Line("GONE.ARJ   OFFLINE   Not on line") +
    Line("PART.LZH   RESUME    Half sent") + Line("NEW.EXE   UNVALID   Awaiting check") +
    Line("TOOLS.ZIP  12    13k  Handy tools") + Extended("First extra line") +
    Extended("Second extra line") + Line("GAMES.ZIP   0   125k  Fun") + Extended("Only line") +
    Line("DOCS.ZIP   3     3k  Manuals") + Extended("Only line") +
    Line("MISC.TXT   0     0k  Odds and ends") + Totals("           254k  in 9 file(s)");

const std::string kSysOpArea = AreaHeader(28, "SysOp Only", 27) +
                               Line("SECRET.ZIP   1     1k  Keep out") +
                               Totals("             1k  in 1 file(s)");

const std::string kColour =
    AreaHeader(27, "Colour Zone", 27) + Line("PAINT.ZIP   7     5k  Bright paint program") +
    Extended("Green extra") +
    Line("LONG.TXT -100    98k  Seventy characters of text, cut at fifty befo") +
    Totals("           103k  in 2 file(s)");

const std::string kEmpty = AreaHeader(28, "Empty Area", 27) + kNoTotals;
const std::string kMissing = AreaHeader(27, "Missing Area", 26) + kNoTotals;
const std::string kLower = AreaHeader(28, "Lower Case", 27) +
                           Line("LOW.TXT   2     1k  Lower file") +
                           Totals("             1k  in 1 file(s)");

class ListingScan : public ::testing::Test {
 protected:
  ListingScan() {
    rig.WriteBbs(StandardBbs());
    rig.Exclude({"UPLOADS.DIR"});
  }
  ScanRig rig;
};

TEST_F(ListingScan, CallerAllAreasSinceADate) {
  rig.CallerOnLine();
  AreaScan(rig.door);
  EXPECT_EQ(rig.Listing(), Title("File Listings since specified date of: [06/15/24]", 14,
                                 "File Areas Scanned: [ALL File Areas]", 21) +
                               kGeneralSince + kColour + kEmpty + kMissing + kLower +
                               Ending(25, "TOTAL of 223k in 10 file(s)", 25));
  EXPECT_EQ(rig.door.state.TotalFiles, 10);
  EXPECT_EQ(rig.door.state.TotalKilobytes, 223);
  EXPECT_TRUE(rig.door.state.AreaGranted);
  EXPECT_FALSE(rig.door.state.NoAreaListed);
  EXPECT_EQ(rig.door.state.AreaIndex, 7);
  rig.ExpectNothingOpenButThePassLocks();
  rig.ExpectBbsUnchanged({"MISSING.DIR", "MISSING.SCN"});
}

TEST_F(ListingScan, CallerScanSetOnlyWithHeaderAndFooter) {
  WriteFileBytes(rig.dir / "HEADER.TXT", "Welcome to the board\r\nNew files, freshly made");
  WriteFileBytes(rig.dir / "FOOTER.TXT", "Thanks for calling\r\n");
  rig.door.config.HeaderPath = "HEADER.TXT";
  rig.door.config.FooterPath = "FOOTER.TXT";
  rig.door.state.ScanSetOnly = true;
  rig.CallerOnLine();
  AreaScan(rig.door);
  EXPECT_EQ(rig.Listing(),
            kCrLf + kCrLf + Line("Welcome to the board") + Line("New files, freshly made") +
                Title("File Listings since specified date of: [06/15/24]", 14,
                      "File Areas Scanned: [Set Scan Areas ONLY]", 18) +
                kGeneralSince + kEmpty + kLower + Ending(26, "TOTAL of 120k in 8 file(s)", 25) +
                Line("Thanks for calling"));
  // MISSING's scan flags were read (and so created) although the area is not listed.
  rig.ExpectBbsUnchanged({"MISSING.SCN"});
}

TEST_F(ListingScan, CallerAllDates) {
  rig.door.state.ScanDate = "";
  rig.CallerOnLine();
  AreaScan(rig.door);
  EXPECT_EQ(rig.Listing(), Title("File Listings since specified date of: [ALL DATES]", 14,
                                 "File Areas Scanned: [ALL File Areas]", 21) +
                               kGeneralAll + kColour + kEmpty + kMissing + kLower +
                               Ending(25, "TOTAL of 358k in 12 file(s)", 25));
  rig.ExpectBbsUnchanged({"MISSING.DIR", "MISSING.SCN"});
}

TEST_F(ListingScan, SysOpRunWithADate) {
  rig.SysOp("06/15/24");
  AreaScan(rig.door);
  EXPECT_EQ(rig.Listing(), Title("File Listings since specified date of: [06/15/24]", 14, "", 0) +
                               kGeneralSince + kSysOpArea + kColour + kEmpty + kMissing + kLower +
                               Ending(25, "TOTAL of 224k in 11 file(s)", 25));
  // No scan flags are read in a SysOp run, so none is created.
  rig.ExpectBbsUnchanged({"MISSING.DIR"});
}

TEST_F(ListingScan, SysOpRunWithoutADate) {
  rig.SysOp("");
  AreaScan(rig.door);
  EXPECT_EQ(rig.Listing(), Title("File Listings as of: [06/20/24]", 23, "", 0) + kGeneralAll +
                               kSysOpArea + kColour + kEmpty + kMissing + kLower +
                               Ending(25, "TOTAL of 359k in 13 file(s)", 25));
  rig.ExpectBbsUnchanged({"MISSING.DIR"});
}

// Only the first ExcludedCount names count, never more than the table's 50, compared exactly.
TEST_F(ListingScan, ExcludedNamesAreComparedExactly) {
  struct Case {
    std::int16_t count;
    int entry;
    const char* name;
    bool generalListed;
  };
  const Case cases[] = {
      {1, 1, "GENERAL.DIR", false}, {1, 2, "GENERAL.DIR", true}, {60, 50, "GENERAL.DIR", false},
      {1, 1, "general.dir", true},  {1, 1, "GENERAL", true},     {-1, 1, "GENERAL.DIR", true},
      {0, 1, "GENERAL.DIR", true},
  };
  for (const Case& c : cases) {
    ScanRig scan;
    scan.WriteBbs(StandardBbs());
    scan.SysOp("06/15/24");
    scan.door.config.ExcludedDirNames[c.entry] = c.name;
    scan.door.config.ExcludedCount = c.count;
    AreaScan(scan.door);
    EXPECT_EQ(scan.Listing().find("FILE AREA: (General Files)") != std::string::npos,
              c.generalListed)
        << c.name << " at " << c.entry << " of " << c.count;
  }
}

struct FrameCase {
  const char* path;      // as configured
  const char* contents;  // written to HEADER.TXT or FOOTER.TXT; nullptr writes none
  std::string copied;    // what the listing gets from it
};

// One area with one file, framed by each kind of header and footer.
TEST(ListingFrame, HeaderAndFooterFiles) {
  const std::string longLine(90, 'h');
  const FrameCase headers[] = {
      {"HEADER.TXT", "Top line\r\nLast line, no line end",
       kCrLf + kCrLf + Line("Top line") + Line("Last line, no line end")},
      {"header.txt", "Top\n", kCrLf + kCrLf + Line("Top")},
      {"HEADER.TXT", "", kCrLf + kCrLf + kCrLf},
      {"HEADER.TXT",
       "Top\r\n\x1a"
       "after the end of file",
       kCrLf + kCrLf + Line("Top")},
      {"HEADER.TXT", nullptr, ""},
      {" HEADER.TXT", "Top\r\n", ""},
      {"", "Top\r\n", ""},
  };
  const FrameCase footers[] = {
      {"FOOTER.TXT", "Bye\r\n\r\nSee you", Line("Bye") + kCrLf + Line("See you")},
      {"FOOTER.TXT", "", kCrLf},
      {"FOOTER.TXT", nullptr, ""},
      {" FOOTER.TXT", "Bye\r\n", ""},
  };
  auto run = [](const FrameCase& header, const FrameCase& footer, const std::string& extra) {
    ScanRig rig;
    BbsFixture bbs;
    bbs.dataDirectory = "DATA\\";
    FixtureArea tiny{"Tiny", "TINY"};
    tiny.files = std::vector<FixtureFile>{{"ONE.ZIP", "Only file", 1, 8, k061524}};
    bbs.areas = {tiny};
    rig.WriteBbs(bbs);
    if (header.contents) WriteFileBytes(rig.dir / "HEADER.TXT", header.contents + extra);
    if (footer.contents) WriteFileBytes(rig.dir / "FOOTER.TXT", footer.contents);
    rig.door.config.HeaderPath = header.path;
    rig.door.config.FooterPath = footer.path;
    rig.SysOp("");
    AreaScan(rig.door);
    EXPECT_EQ(rig.Listing(), header.copied + Title("File Listings as of: [06/20/24]", 23, "", 0) +
                                 AreaHeader(31, "Tiny", 30) +
                                 Line("ONE.ZIP   1     1k  Only file") +
                                 Totals("             1k  in 1 file(s)") +
                                 Ending(27, "TOTAL of 1k in 1 file(s)", 26) + footer.copied)
        << "header " << header.path << ", footer " << footer.path;
    rig.ExpectBbsUnchanged();
  };
  for (const FrameCase& header : headers) run(header, footers[0], "");
  for (const FrameCase& footer : footers) run(headers[0], footer, "");
  // Header lines are cut to 80 characters.
  FrameCase wide{"HEADER.TXT", "", kCrLf + kCrLf + Line(std::string(80, 'h')) + Line("end")};
  run(wide, footers[2], longLine + "\r\nend\r\n");
}

// A board of any size is read to its end: area 65,537 sits behind 65,536 records that an
// exclusion passes over (sparse, so the file costs nothing), where a 16-bit area counter
// would start again at area 1 for ever.
TEST(ListingCounters, AreaCounterReadsABoardToItsEnd) {
  ScanRig rig;
  BbsFixture bbs;
  bbs.dataDirectory = "DATA\\";
  FixtureArea far{"Far Area", "FAR"};
  far.files = std::vector<FixtureFile>{{"FAR.ZIP", "Far away", 1, 8, k061524}};
  bbs.areas = {far};
  rig.WriteBbs(bbs);
  const std::string bases = rig.dir / "DATA/FBASES.dat";
  WriteFileBytes(bases, "");
  ASSERT_EQ(::truncate(bases.c_str(), 65536LL * 237), 0);
  {
    std::FILE* f = std::fopen(bases.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::string record = EncodeFileBaseRecord(far);
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
  }
  // The empty records name the list ".DIR".
  rig.Exclude({".DIR"});
  rig.SysOp("");
  AreaScan(rig.door);
  EXPECT_EQ(rig.Listing(),
            Title("File Listings as of: [06/20/24]", 23, "", 0) + AreaHeader(29, "Far Area", 28) +
                Line("FAR.ZIP   1     1k  Far away") + Totals("             1k  in 1 file(s)") +
                Ending(27, "TOTAL of 1k in 1 file(s)", 26));
  EXPECT_EQ(rig.door.state.AreaIndex, 65537);
  EXPECT_FALSE(FileExists(rig.dir / "DATA/.DIR"));
}

// Totals are 64-bit and printed as the number they are: a board whose kilobytes and files
// have passed 2^31 goes on counting.
TEST(ListingCounters, TotalsBeyondThirtyTwoBits) {
  struct Case {
    std::int64_t kilobytesBefore, filesBefore;
    const char* total;
    std::size_t front, back;
  };
  const Case cases[] = {
      {2147483647, 2147483647, "TOTAL of 2147483648k in 2147483648 file(s)", 18, 17},
      {4294967295, 65535, "TOTAL of 4294967296k in 65536 file(s)", 20, 20},
      {1LL << 40, 0, "TOTAL of 1099511627777k in 1 file(s)", 21, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    ScanRig rig;
    BbsFixture bbs;
    bbs.dataDirectory = "DATA\\";
    FixtureArea tiny{"Tiny", "TINY"};
    tiny.files = std::vector<FixtureFile>{{"ONE.ZIP", "Only file", 1, 8, k061524}};
    bbs.areas = {tiny};
    rig.WriteBbs(bbs);
    rig.SysOp("");
    // As the areas before this one left them.
    rig.door.state.TotalKilobytes = c.kilobytesBefore;
    rig.door.state.TotalFiles = c.filesBefore;
    AreaScan(rig.door);
    EXPECT_EQ(rig.door.state.TotalKilobytes, c.kilobytesBefore + 1);
    EXPECT_EQ(rig.door.state.TotalFiles, c.filesBefore + 1);
    EXPECT_EQ(rig.Listing(),
              Title("File Listings as of: [06/20/24]", 23, "", 0) + AreaHeader(31, "Tiny", 30) +
                  Line("ONE.ZIP   1     1k  Only file") + Totals("             1k  in 1 file(s)") +
                  Ending(c.front, c.total, c.back));
  }
}

// An area whose list name would lead out of the data directory, or that a NUL would cut
// short, is passed over: nothing of it is opened or created, and it lists nothing.
TEST(ListingAreaNames, NamesThatLeaveTheDataDirectoryAreSkipped) {
  const std::string names[] = {
      "..\\ESCAPED",
      "..\\..\\..\\ESCAPED",
      "SUB\\AREA",
      "SUB/AREA",
      "/tmp/AREA",
      "C:AREA",
      "..",
      "ESC..APE",
      std::string("GOOD\0XY", 7),
      std::string(1, '\0'),
  };
  for (bool sysOp : {false, true}) {
    SCOPED_TRACE(sysOp ? "SysOp run" : "caller");
    ScanRig rig;
    BbsFixture bbs;
    bbs.dataDirectory = "DATA\\";
    for (const std::string& name : names) {
      FixtureArea bad{"Bad " + name, name};
      bad.files = std::nullopt;
      bbs.areas.push_back(bad);
    }
    FixtureArea good{"Good", "GOOD"};
    good.files = std::vector<FixtureFile>{{"ONE.ZIP", "Only file", 1, 8, k061524}};
    good.scanFlags = std::string("\x01", 1);
    bbs.areas.push_back(good);
    rig.WriteBbs(bbs);
    const auto outsideBefore = SnapshotTree(rig.dir.path());
    if (sysOp) {
      rig.SysOp("");
    } else {
      rig.CallerOnLine(false);
    }
    AreaScan(rig.door);
    const std::string listing = rig.Listing();
    EXPECT_EQ(listing.find("Bad"), std::string::npos);
    EXPECT_NE(listing.find(AreaHeader(31, "Good", 30) + Line("ONE.ZIP   1     1k  Only file") +
                           Totals("             1k  in 1 file(s)")),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("TOTAL of 1k in 1 file(s)"), std::string::npos);
    rig.ExpectBbsUnchanged();
    // Nothing appeared beside the data directory either, but the listing.
    auto after = SnapshotTree(rig.dir.path());
    after.erase("NEWFILES.TXT");
    EXPECT_EQ(after.size(), outsideBefore.size());
    EXPECT_FALSE(FileExists("/tmp/AREA.DIR"));
  }
}

// Two nodes whose configurations name the same listing: the second door finds it held for the
// first door's pass and stops with access denied, naming it, before emptying it; the first
// door's listing is whole.
TEST(ListingLock, AListingAnotherDoorHoldsIsLeftWhole) {
  for (bool sysOp : {false, true}) {
    SCOPED_TRACE(sysOp ? "SysOp run" : "caller");
    ScanRig rig;
    rig.WriteBbs(StandardBbs());
    const std::string theirs = "the other node's listing, being written\r\n";
    WriteFileBytes(rig.dir / "NEWFILES.TXT", theirs);
    int other = ::open((rig.dir / "NEWFILES.TXT").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    if (sysOp) {
      rig.SysOp("");
    } else {
      rig.CallerOnLine();
    }
    try {
      AreaScan(rig.door);
      ADD_FAILURE() << "the listing is another door's";
    } catch (const IoStop& stop) {
      EXPECT_EQ(stop.errorNumber, DosNumber(kDosAccessDenied));
      EXPECT_EQ(stop.what, "NEWFILES.TXT");
    }
    EXPECT_EQ(rig.Listing(), theirs);
    EXPECT_FALSE(rig.door.files.listing.IsOpen());
    rig.ExpectBbsUnchanged();
    ::close(other);
    // Free again: the listing is made and held for this door's pass.
    AreaScan(rig.door);
    EXPECT_NE(rig.Listing().find("TOTAL of"), std::string::npos);
    int again = ::open((rig.dir / "NEWFILES.TXT").c_str(), O_RDONLY);
    EXPECT_NE(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
    rig.ExpectNothingOpenButThePassLocks();
  }
}

}  // namespace
}  // namespace tovran
