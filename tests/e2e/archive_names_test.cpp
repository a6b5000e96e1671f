// The archives the door makes with the real zip: the archiver runs in the door's folder, with
// the SysOp's switches as written and the listing by its bare name where it lies there.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/caller_line.h"
#include "support/captured_run.h"

namespace tovran::testing {
namespace {

namespace fs = std::filesystem;

// The names in a zip archive, one a line, as unzip -Z1 lists them.
std::string NamesIn(const std::string& archive) {
  CapturedRun list = RunCaptured("/usr/bin/unzip", {"-Z1", archive});
  EXPECT_EQ(list.exitCode, 0) << archive << "\n" << list.err;
  return list.out;
}

// A SysOp run with the real zip: the archiver runs in the door's folder, so the SysOp's own
// relative switches (a list of names to take, a folder for zip's temporary file) are found
// there; the listing in that folder goes by its bare name, one elsewhere by its path, which
// zip keeps unless told -j.
TEST(ArchiveNames, TheArchiverRunsInTheDoorsFolder) {
  if (!fs::exists("/usr/bin/zip") || !fs::exists("/usr/bin/unzip"))
    GTEST_SKIP() << "zip and unzip are needed";
  struct Case {
    const char* archiver;  // line 6 of tovranno.cfg
    const char* listing;   // line 2
    const char* base;      // line 5
    const char* archive;   // where the archive lands, relative to the door's folder
    const char* names;     // unzip -Z1
  };
  const Case kCases[] = {
      {"ZIP,zip -q -j", "WORK\\NEWFILES.TXT", "WORK\\NEWFILES", "WORK/NEWFILES.ZIP",
       "NEWFILES.TXT\n"},
      {"ZIP,zip -q", "WORK\\NEWFILES.TXT", "WORK\\NEWFILES", "WORK/NEWFILES.ZIP",
       "WORK/NEWFILES.TXT\n"},
      {"ZIP,zip -q", "NEWFILES.TXT", "OUT\\ALL", "OUT/ALL.ZIP", "NEWFILES.TXT\n"},
      {"ZIP,zip -q -j -b ZIPTMP -i@incl.lst", "WORK\\NEWFILES.TXT", "WORK\\NEWFILES",
       "WORK/NEWFILES.ZIP", "NEWFILES.TXT\n"},
      {"ZIP,zip -q -b ZIPTMP -i@incl.lst", "NEWFILES.TXT", "NEWFILES", "NEWFILES.ZIP",
       "NEWFILES.TXT\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.archiver) + " " + c.listing);
    TempDir dir;
    FixtureSet set = CallerFixture();
    SysOpCfg sysop;
    sysop.bbsPath = "RG\\";
    sysop.listingPath = c.listing;
    sysop.archiveBase = c.base;
    sysop.archiverLine = c.archiver;
    set.sysopConfig = sysop;
    WriteFixtureSet(set, dir.path());
    for (const char* folder : {"WORK", "OUT", "ZIPTMP"}) fs::create_directories(dir / folder);
    WriteFileBytes(dir / "incl.lst", "*.TXT\n");
    CapturedRun run =
        RunCaptured(TOVRAN_BINARY, {"/S"}, dir.path(), DriveSettings(set, dir.path()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(NamesIn(dir / c.archive), c.names);
    CapturedRun listing = RunCaptured("/usr/bin/unzip", {"-p", dir / c.archive});
    EXPECT_NE(listing.out.find("TOTAL of"), std::string::npos) << listing.out;
  }
}

// A caller's run, zip with switches naming files of the door's folder and the listing in a
// folder of its own: the archive the protocol sends holds the bare name.
TEST(ArchiveNames, TheCallersArchiverFindsTheSysOpsFiles) {
  if (!fs::exists("/usr/bin/zip") || !fs::exists("/usr/bin/unzip"))
    GTEST_SKIP() << "zip and unzip are needed";
  TempDir dir;
  FixtureSet set = CallerFixture();
  set.config.listingPath = "WORK\\NEWFILES.TXT";
  set.config.archiveBase = "WORK\\NEWFILES";
  set.config.archivers = {"Z,ZIP,zip -q -j -b ZIPTMP -i@incl.lst"};
  set.config.protocols = {"C,Copy,cp %F SENT.ZIP"};
  WriteFixtureSet(set, dir.path());
  fs::create_directories(dir / "WORK");
  fs::create_directories(dir / "ZIPTMP");
  WriteFileBytes(dir / "incl.lst", "*.TXT\n");
  PtyPair pty;
  std::map<std::string, std::string> settings = DriveSettings(set, dir.path());
  settings["TOVRAN_COM1"] = pty.slavePath();
  DoorProcess door(TOVRAN_BINARY, dir.path(), settings);
  const std::optional<std::string> pass = ListEverything(pty);
  ASSERT_TRUE(pass.has_value()) << door.Log();
  const std::string& shown = *pass;
  ASSERT_NE(shown.find("uit to BBS :"), std::string::npos) << shown << door.Log();
  pty.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(NamesIn(dir / "SENT.ZIP"), "NEWFILES.TXT\n");
}

}  // namespace
}  // namespace tovran::testing
