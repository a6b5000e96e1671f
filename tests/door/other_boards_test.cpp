// The listing of a Synchronet board and of a board of FILES.BBS lists, byte for byte, each
// board written from its format's layout; and the boards the door cannot read stopping the
// scan with the file named.
#include <gtest/gtest.h>

#include <string>

#include "board/filesbbs_fixture.h"
#include "board/synchronet_fixture.h"
#include "door/listing_fixture.h"
#include "listing/area_scan.h"
#include "listing/listing_forms.h"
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
std::string SysOpTitle(std::string_view dateLine, std::size_t blanks) {
  return kCrLf + kCrLf + Line("                Date TOVRAN made this FileListing: [06/20/24]") +
         kCrLf + Line(Blanks(blanks) + std::string(dateLine) + Blanks(blanks)) + kCrLf;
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

// Unix times of the local (here UTC) midnight starting 06/15/24, and a second before it.
constexpr std::uint32_t k061524 = 1718409600;
constexpr std::uint32_t k061424Late = k061524 - 1;

SyncBoard SmallSyncBoard() {
  SyncBoard board;
  board.libs = {{"Main", "Main files", "MAIN_", ""}};
  SyncDir uploads{"Main", "UPLOADS", "Uploads", "\x01hUp\x01nloads", "", std::vector<SyncFile>{}};
  SyncFile readme{"README.TXT", "\x01hRead\x01n this", "", "sysop", 1536, k061524, 5};
  SyncFile longName{"A_VERY_LONG_FILE_NAME.ZIP",
                    "Long name",
                    "First line\r\nSecond \x01rline\r\n",
                    "sysop",
                    511,
                    k061524 + 86399,
                    0};
  SyncFile old{"OLD.TXT", "Before the date", "", "sysop", 3072, k061424Late, 1};
  SyncFile cafe{"caf\xC3\xA9.txt", "Caf\xC3\xA9 \xE2\x82\xAC", "", "sysop", 2560, k061524, 0};
  cafe.auxattr = 1u << 13;
  uploads.files = std::vector<SyncFile>{readme, longName, old, cafe};
  SyncDir empty{"Main", "EMPTY", "Empty", "Empty", "", std::nullopt};
  SyncDir hidden{"Main", "PRIVATE", "Private", "Private", "LEVEL 90", std::vector<SyncFile>{}};
  hidden.files->push_back({"KEEP.ZIP", "Kept", "", "sysop", 1024, k061524, 2});
  board.dirs = {uploads, empty, hidden};
  SyncUser caller;
  caller.alias = "John Doe";
  caller.name = "John Q Doe";
  caller.level = 50;
  board.users = {caller};
  return board;
}

const std::string kSyncUploadsAll =
    AreaHeader(29, "Uploads", 29) + Line("README.TXT     5     2k  Read this") +
    Line("A_VERY_LONG_FILE_NAME.ZIP") + Line(Blanks(13) + "  0     0k  Long name") +
    Extended("First line") + Extended("Second line") +
    Line("OLD.TXT        1     3k  Before the date") +
    Line("caf\x82.txt       0     3k  Caf\x82 ?") + Totals("             8k  in 4 file(s)");

TEST(SynchronetBoard, SysOpListingOfEveryArea) {
  ScanRig rig;
  WriteSyncBoard(SmallSyncBoard(), rig.dir.path());
  const auto before = SnapshotTree(rig.dir.path());
  rig.board.StartPass();
  EXPECT_EQ(rig.board.Found().kind, BoardKind::kSynchronet);
  EXPECT_EQ(BoardFoundText(rig.board.Found()), "Synchronet (ctrl/file.ini)");
  rig.SysOp("");
  AreaScan(rig.door);
  EXPECT_EQ(rig.Listing(),
            SysOpTitle("File Listings as of: [06/20/24]", 23) + kSyncUploadsAll +
                AreaHeader(30, "Empty", 30) + kNoTotals + AreaHeader(29, "Private", 29) +
                Line("KEEP.ZIP       2     1k  Kept") + Totals("             1k  in 1 file(s)") +
                Ending(27, "TOTAL of 9k in 5 file(s)", 26));
  // Nothing of the BBS is written, nor made.
  auto after = SnapshotTree(rig.dir.path());
  after.erase("NEWFILES.TXT");
  EXPECT_EQ(after, before);
}

// The JSON document of a board that keeps sizes in bytes gives them exactly, with the
// kilobytes the text listing shows.
TEST(SynchronetBoard, TheJsonGivesTheSizesInBytes) {
  ScanRig rig;
  WriteSyncBoard(SmallSyncBoard(), rig.dir.path());
  rig.board.StartPass();
  rig.SysOp("");
  ListingForms forms(*rig.door.platform.files, std::nullopt, std::string("FILES.JSN"));
  AreaScan(rig.door, &forms);
  const std::string json = ReadFileBytes(rig.dir / "FILES.JSN");
  EXPECT_NE(json.find("\"name\":\"README.TXT\",\"bytes\":1536,\"kilobytes\":2"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"bytes\":511,\"kilobytes\":0"), std::string::npos) << json;
}

// The date test on the upload date's local day; excluded names by code, case ignored.
TEST(SynchronetBoard, DateEdgeAndExcludedCodes) {
  ScanRig rig;
  WriteSyncBoard(SmallSyncBoard(), rig.dir.path());
  rig.board.StartPass();
  rig.SysOp("06/15/24");
  // The whole code, past 12 characters, case ignored; a name without ".DIR" names nothing.
  rig.Exclude({"main_PRIVATE.DIR", "MAIN_EMPTY"});
  AreaScan(rig.door);
  const std::string listing = rig.Listing();
  EXPECT_EQ(listing.find("OLD.TXT"), std::string::npos);
  EXPECT_NE(listing.find("README.TXT"), std::string::npos);
  EXPECT_EQ(listing.find("(Private)"), std::string::npos);
  EXPECT_NE(listing.find("(Empty)"), std::string::npos);  // an entry is the code and ".DIR"
  // One hour east of UTC, the second before midnight UTC is 06/15/24 local: listed.
  ScanRig east;
  east.fake.clock.utcOffset = 3600;
  WriteSyncBoard(SmallSyncBoard(), east.dir.path());
  east.board.StartPass();
  east.SysOp("06/15/24");
  AreaScan(east.door);
  EXPECT_NE(east.Listing().find("OLD.TXT"), std::string::npos);
}

TEST(SynchronetBoard, ATruncatedIndexStopsTheScanNamingIt) {
  ScanRig rig;
  WriteSyncBoard(SmallSyncBoard(), rig.dir.path());
  const std::string sid = rig.dir / "data/dirs/main_uploads.sid";
  std::string bytes = ReadFileBytes(sid);
  WriteFileBytes(sid, bytes.substr(0, bytes.size() - 5));
  rig.board.StartPass();
  rig.SysOp("");
  try {
    AreaScan(rig.door);
    FAIL() << "the scan went on";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, DosNumber(kDosReadPastEnd));
    EXPECT_NE(stop.what.find("main_uploads.sid"), std::string::npos) << stop.what;
  }
}

TEST(SynchronetBoard, AMissingDataFolderStopsTheScanNamingIt) {
  ScanRig rig;
  WriteSyncBoard(SmallSyncBoard(), rig.dir.path());
  std::filesystem::remove_all(rig.dir / "data/dirs");
  rig.board.StartPass();
  rig.SysOp("");
  try {
    AreaScan(rig.door);
    FAIL() << "the scan went on";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, DosNumber(kDosPathNotFound));
    EXPECT_NE(stop.what.find("main_uploads.sid"), std::string::npos) << stop.what;
  }
}

// A caller of level 50: the directory of LEVEL 90 stays hidden; a rule the door cannot
// evaluate hides its area too.
TEST(SynchronetBoard, CallerSeesOnlyWhatHisRulesAllow) {
  SyncBoard board = SmallSyncBoard();
  board.dirs.push_back({"Main", "ODD", "Odd", "Odd", "$Z", std::vector<SyncFile>{}});
  board.dirs.back().files->push_back({"ODD.ZIP", "Odd", "", "sysop", 1024, k061524, 0});
  ScanRig rig;
  WriteSyncBoard(board, rig.dir.path());
  rig.board.StartPass();
  rig.door.state.ScanDate = "";
  rig.door.state.UserNumber = rig.board.FindCaller("JOHN DOE", 0, rig.door.state.CallerRecord);
  EXPECT_EQ(rig.door.state.UserNumber, 1);
  EXPECT_EQ(rig.door.state.CallerRecord.userName.Str(), "John Doe");
  AreaScan(rig.door);
  const std::string listing = rig.Listing();
  EXPECT_NE(listing.find("(Uploads)"), std::string::npos);
  EXPECT_EQ(listing.find("(Private)"), std::string::npos);
  EXPECT_EQ(listing.find("(Odd)"), std::string::npos);
}

TEST(FilesBbsBoard, SysOpListingOfEveryArea) {
  ScanRig rig;
  const std::string list =
      "README.TXT  06-15-24 Not a PCBoard line without its size\r\n"
      "PCB.ZIP 1536 06-15-24 \x1b[1;33mPCBoard\x1b[0m line\r\n"
      "     | Second line\r\n"
      "A_VERY_LONG_FILE_NAME.ZIP [7] Long name\r\n"
      "; a comment\r\n"
      "GONE.ARJ 100 06-20-24 Not in the folder\r\n";
  WriteListBoard({{"files/one",
                   "files.bbs",
                   list,
                   {{"README.TXT", 511}, {"pcb.zip", 1536}, {"A_VERY_LONG_FILE_NAME.ZIP", 1535}}},
                  {"files/empty", "FILES.BBS", "", {}}},
                 rig.dir.path());
  rig.board.StartPass();
  EXPECT_EQ(rig.board.Found().kind, BoardKind::kFilesBbs);
  rig.SysOp("");
  AreaScan(rig.door);
  // README.TXT's "06-15-24" is its description: a PCBoard line has both size and date.
  EXPECT_EQ(rig.Listing(),
            SysOpTitle("File Listings as of: [06/20/24]", 23) + AreaHeader(30, "empty", 30) +
                kNoTotals + AreaHeader(31, "one", 31) +
                Line("README.TXT     0     0k  06-15-24 Not a PCBoard line without its size") +
                Line("PCB.ZIP        0     2k  PCBoard line") + Extended("Second line") +
                Line("A_VERY_LONG_FILE_NAME.ZIP") + Line(Blanks(13) + "  7     1k  Long name") +
                Line("GONE.ARJ       OFFLINE   Not in the folder") +
                Totals("             3k  in 4 file(s)") +
                Ending(27, "TOTAL of 3k in 4 file(s)", 26));
}

// A list read from its block in one go: lines before its first file belong to none, LF alone
// ends a line as CR LF does, and a Ctrl-Z ends the list.
TEST(FilesBbsBoard, ListsReadWholeFromTheBlock) {
  ScanRig rig;
  const std::string list =
      "    | orphan line\r\n"
      "-- a comment\r\n"
      "ONE.ZIP 1024 06-15-24 First\n"
      "  + more\r\n"
      "\r\n"
      "TWO.ZIP 2048 06-16-24 Second\x1aTHREE.ZIP 10 06-17-24 not read\r\n";
  WriteListBoard({{"", "FILES.BBS", list, {{"ONE.ZIP", 1024}, {"TWO.ZIP", 2048}}}}, rig.dir.path());
  rig.board.StartPass();
  rig.SysOp("");
  AreaScan(rig.door);
  const std::string listing = rig.Listing();
  const std::string header = "Filename     Cts   Size  Description\r\n" + Rule('-');
  const std::size_t from = listing.find(header) + header.size();
  const std::string expected = Line("ONE.ZIP        0     1k  First") + Extended("more") +
                               Line("TWO.ZIP        0     2k  Second");
  EXPECT_EQ(listing.substr(from, expected.size()), expected);
  EXPECT_EQ(listing.find("orphan"), std::string::npos);
  EXPECT_EQ(listing.find("THREE"), std::string::npos);
}

// The walk keeps the area folders' listings up to a bound; a folder past it is listed again
// when its area is opened. Either way a listed file on disk is there, one missing offline.
TEST(FilesBbsBoard, FilesOnDiskPastTheKeptListings) {
  ScanRig rig;
  const std::string list = "HERE.ZIP 1024 06-15-24 Here\r\nGONE.ZIP 1024 06-15-24 Gone\r\n";
  std::vector<testing::ListedOnDisk> many{{"here.zip", 1024}};
  for (int f = 0; f < 17000; ++f) many.push_back({"X" + std::to_string(f) + ".ZIP", 0});
  WriteListBoard({{"a", "FILES.BBS", list, many}, {"b", "FILES.BBS", list, {{"HERE.ZIP", 1024}}}},
                 rig.dir.path());
  rig.board.StartPass();
  rig.SysOp("");
  AreaScan(rig.door);
  const std::string listing = rig.Listing();
  const std::string files =
      Line("HERE.ZIP       0     1k  Here") + Line("GONE.ZIP       OFFLINE   Gone");
  const std::size_t first = listing.find(files);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(listing.find(files, first + files.size()), std::string::npos);
}

// A list longer than a read's block, with one file whose continuation lines alone pass it:
// every file and line comes whole, in order.
TEST(FilesBbsBoard, ListsLongerThanTheBlock) {
  ScanRig rig;
  std::string list;
  std::string expected;
  for (int f = 0; f < 4000; ++f) {
    const std::string name = "F" + std::to_string(f) + ".ZIP";
    const std::string text = "File number " + std::to_string(f) + " of the long list";
    list += name + " 2048 06-15-24 " + text + "\r\n";
    expected += Line(name + std::string(12 - name.size(), ' ') + "   0     2k  " + text);
    const int extra = f == 2500 ? 6000 : f % 3;
    for (int e = 0; e < extra; ++e) {
      const std::string more = "more " + std::to_string(f) + "/" + std::to_string(e);
      list += "                               | " + more + std::string(40, '.') + "\r\n";
      expected += Extended((more + std::string(40, '.')).substr(0, 50));
    }
  }
  WriteListBoard({{"", "FILES.BBS", list, {}}}, rig.dir.path());
  rig.board.StartPass();
  rig.SysOp("");
  AreaScan(rig.door);
  const std::string listing = rig.Listing();
  const std::string header = "Filename     Cts   Size  Description\r\n" + Rule('-');
  const std::size_t from = listing.find(header) + header.size();
  // Every file is offline (none is in the folder): the middle part says so.
  std::string offline = expected;
  for (std::size_t at = 0; (at = offline.find("   0     2k  ", at)) != std::string::npos;)
    offline.replace(at + 1, 12, "  OFFLINE   ");
  EXPECT_EQ(listing.substr(from, offline.size()), offline);
}

}  // namespace
}  // namespace tovran
