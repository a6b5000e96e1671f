// The demonstration call of `make demo`, run headless: the demo board written from
// examples/demo/, the scripted caller on a pseudo-terminal, the real sz and rz, and the
// archive the caller received holding the board's listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  std::size_t at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

TEST(Demo, ScriptedCallReceivesTheBoardsListing) {
  TempDir dir;
  const std::string work = dir / "demo";
  CapturedRun run = RunCaptured(
      std::string(TOVRAN_BUILD_DIR) + "/democall",
      {std::string(TOVRAN_SOURCE_DIR) + "/examples/demo", work, TOVRAN_BINARY}, "", {}, 90'000);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string received =
      std::filesystem::canonical(work).string() + "/C/RECEIVED/NEWFILES.ZIP";
  EXPECT_EQ(LastLine(run.out), "received: " + received) << run.out;

  // The transcript is the caller's screen as text: his answers echoed, no colour sequences.
  for (const char* shown : {"User Name        : JOHN SMITH", "(Q) to Quit :01/01/93",
                            "Archive type to use for compression, (Q)uit :ZIP",
                            "Protocol to use for Transfer, (Q)uit :Zmodem",
                            "Transfer was Successful...", "[Q]uit to BBS :Quit to BBS"}) {
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
  }
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);

  // The archive is a zip holding the listing of the demo board for JOHN SMITH since 01/01/93.
  CapturedRun unzip = RunCaptured("/usr/bin/unzip", {"-p", received, "NEWFILES.TXT"});
  ASSERT_EQ(unzip.exitCode, 0) << unzip.err;
  const std::string& listing = unzip.out;
  for (const char* line :
       {"               The Springfield Renegade BBS  -  217-555-0199\r\n",
        "File Listings since specified date of: [01/01/93]", "File Areas Scanned: [ALL File Areas]",
        "FILE AREA: (General Files)", "FILE AREA: (Programming)",
        "Read this first: how this board works\r\n", "Other boards in the 217 area code\r\n",
        "BBS names, numbers and hours,\r\n", "Turbo Pascal 7 units: FOSSIL, ANSI, dates\r\n",
        "OFFLINE   Kept on tape: ask the SysOp\r\n", "TOTAL of 321k in 5 file(s)",
        "  Download any of these with the (D)ownload command of the file menu.\r\n"}) {
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  }
  // Older than the date, behind an access condition the caller does not meet, excluded.
  for (const char* absent : {"RULES.TXT", "USERS.BAK", "SysOp Only", "NEWGAME.ZIP", "Uploads"}) {
    EXPECT_EQ(listing.find(absent), std::string::npos) << absent;
  }
  // The door deleted its listing and archive when the caller left.
  const std::string doorDir = work + "/C/DOORS/TOVRAN";
  EXPECT_FALSE(std::filesystem::exists(doorDir + "/NEWFILES.TXT"));
  EXPECT_FALSE(std::filesystem::exists(doorDir + "/NEWFILES.ZIP"));
}

TEST(Demo, UsageAndAMissingBoard) {
  TempDir dir;
  const std::string tool = std::string(TOVRAN_BUILD_DIR) + "/democall";
  CapturedRun usage = RunCaptured(tool, {});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_NE(usage.err.find("usage: democall [--local] EXAMPLES_DIR WORK_DIR DOOR"),
            std::string::npos);
  CapturedRun missing = RunCaptured(tool, {dir / "nothing", dir / "work", TOVRAN_BINARY});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot read " + dir / "nothing/tovran.cfg"), std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace tovran
