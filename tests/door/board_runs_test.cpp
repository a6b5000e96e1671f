// Whole runs on ENiGMA½ and WWIV boards: a caller's pass from the menu to the archiver with
// the listing it archived, and a board the door cannot read ending the run without a listing,
// non-zero, with the file named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/enigma_fixture.h"
#include "board/file_bytes.h"
#include "board/wwiv_fixture.h"
#include "board_zone.h"
#include "support/door_run.h"

namespace tovran::testing {
namespace {

// The board is found by its files: Renegade's, which the run writes too, go.
void WithoutRenegade(DoorRun& run) {
  std::filesystem::remove(run.dir / "RG/renegade.dat");
}

// The caller of the run's drop file, JOHN SMITH, on each board.
void WriteEnigma(DoorRun& run) {
  EnigmaFixture board = SampleEnigmaBoard();
  board.users.push_back(
      {3,
       "John Smith",
       {{"account_status", "2"}, {"last_login_timestamp", "2026-12-22T00:00:00.000+00:00"}},
       {"users"}});
  WriteEnigmaBoard(board, run.HostPath("RG\\"));
  WithoutRenegade(run);
}

void WriteWwiv(DoorRun& run) {
  WwivFixture board = SampleWwivBoard();
  WwivFixtureUser john;
  john.name = "JOHN SMITH";
  john.sl = 30;
  john.lastFileScanTime = 1797897600;  // 12/22/26 00:00 UTC
  board.users.push_back(john);
  WriteWwivBoard(board, run.HostPath("RG\\"));
  WithoutRenegade(run);
}

// Make a listing since his last scan ("S"), all areas; the one archiver runs, and Q at the
// transfer's prompt goes back to the BBS. The listing is kept as the archiver saw it.
std::string CallersListing(DoorRun& run) {
  std::string listing;
  run.fake.exec.archivers.insert("zip");
  run.fake.exec.whileRunning = [&](const ExecCall&) {
    listing = ReadFileBytes(run.dir / "NEWFILES.TXT");
  };
  run.CallerTypes("MSA", 2000);
  run.CallerTypes("Q", 30000);
  EXPECT_EQ(run.Run(), 0);
  return listing;
}

TEST(BoardRuns, ACallersPassOnAnEnigmaBoard) {
  ZoneFor zone("UTC0");
  DoorRun run;
  run.WriteFiles();
  WriteEnigma(run);
  const std::string listing = CallersListing(run);
  EXPECT_NE(listing.find("EDGE512.ZIP    0     1k  Five hundred and twelve bytes\r\n"
                         "EDGE1535.ZIP   0     1k  An evening upload, west of Greenwich\r\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("second-reality-final-1993.zip\r\n"), std::string::npos);
  EXPECT_EQ(listing.find("EDGE511"), std::string::npos);
  EXPECT_EQ(listing.find("SECRET.TXT"), std::string::npos);
  EXPECT_NE(listing.find("TOTAL of 1026k in 3 file(s)"), std::string::npos) << listing;
}

TEST(BoardRuns, ACallersPassOnAWwivBoard) {
  ZoneFor zone("UTC0");
  DoorRun run;
  run.WriteFiles();
  WriteWwiv(run);
  const std::string listing = CallersListing(run);
  // SL 30: the UTF-8 directory (20) is his, the SysOp's (255) is not.
  EXPECT_NE(listing.find("EDGE1536.ZIP   OFFLINE   Fifteen thirty-six, downloaded\r\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("CAFE    .TXT   0  1024k  Caf\x82"), std::string::npos);
  EXPECT_EQ(listing.find("SECRET"), std::string::npos);
  EXPECT_NE(listing.find("TOTAL of 1028k in 4 file(s)"), std::string::npos) << listing;
}

// tovran /S -12/22/26: the SysOp's listing of every area, archived with his one archiver.
std::string SysOpListing(DoorRun& run, void (*write)(DoorRun&)) {
  SysOpCfg sysop;
  sysop.bbsPath = run.fixture.config.bbsPath;
  sysop.archiveBase = "NEWFILES";
  sysop.archiverLine = "ZIP,zip -q";
  run.fixture.sysopConfig = sysop;
  run.args = {"/S", "-12/22/26"};
  run.WriteFiles();
  write(run);
  std::string listing;
  run.fake.exec.archivers.insert("zip");
  run.fake.exec.whileRunning = [&](const ExecCall&) {
    listing = ReadFileBytes(run.dir / "NEWFILES.TXT");
  };
  EXPECT_EQ(run.Run(), 0);
  return listing;
}

TEST(BoardRuns, TheSysOpsListingOfEachBoard) {
  ZoneFor zone("UTC0");
  {
    DoorRun run;
    const std::string listing = SysOpListing(run, WriteEnigma);
    EXPECT_NE(listing.find("File Listings since specified date of: [12/22/26]"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("SECRET.TXT     0     0k  The SysOp's notes\r\n"), std::string::npos);
    EXPECT_NE(listing.find("TOTAL of 1026k in 4 file(s)"), std::string::npos) << listing;
  }
  {
    DoorRun run;
    const std::string listing = SysOpListing(run, WriteWwiv);
    EXPECT_NE(listing.find("SECRET  .TXT   0     0k  Notes\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("TOTAL of 1028k in 5 file(s)"), std::string::npos) << listing;
  }
}

TEST(BoardRuns, ABoardTheDoorCannotReadEndsTheRun) {
  struct Case {
    const char* name;
    void (*write)(DoorRun&);
    const char* spoiled;  // below RG\, cut to a few bytes
    const char* named;
  };
  const Case cases[] = {
      {"ENiGMA½: a damaged file base", WriteEnigma, "db/file.sqlite3", "file.sqlite3"},
      {"WWIV: a .dir cut short", WriteWwiv, "data/UPLOADS.dir", "UPLOADS.dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    run.WriteFiles();
    c.write(run);
    const std::string path = run.HostPath("RG\\") + "/" + c.spoiled;
    WriteFileBytes(path, ReadFileBytes(path).substr(0, 150));
    run.CallerTypes("MSA", 2000);
    run.CallerTypes("Q", 30000);
    EXPECT_NE(run.Run(), 0);
    EXPECT_FALSE(FileExists(run.dir / "NEWFILES.TXT"));
    bool named = false;
    for (const auto& w : run.screen.writes)
      named =
          named || (w.text.find("Runtime error") == 0 && w.text.find(c.named) != std::string::npos);
    EXPECT_TRUE(named);
  }
}

}  // namespace
}  // namespace tovran::testing
