// The example door folders installed with the door, as a SysOp tries them: each board is one
// bbsfixture writes with the very configuration files the folder shows, the door lists it,
// and the demo's script makes the SysOp's listing of the demo board. The README installed
// with them points at nothing of the source tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/file_bytes.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string kSource = TOVRAN_SOURCE_DIR;
const std::string kExamples = kSource + "/examples";
const std::string kFixtureTool = std::string(TOVRAN_BUILD_DIR) + "/bbsfixture";

// The door's settings of the test's own environment would change what the examples do.
const std::map<std::string, std::string> kNoDoorSettings = {
    {"TOVRAN_DRIVE_C", ""}, {"TOVRAN_LOG", ""}, {"TOVRAN_CONSOLE", ""}, {"TOVRAN_COM1", ""}};

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Examples, EachBoardIsWrittenWithTheConfigurationItsFolderShows) {
  const struct {
    const char* folder;
    std::vector<const char*> configs;
  } kCases[] = {
      {"demo", {"tovran.cfg"}},
      {"posix", {"tovran.cfg", "tovranno.cfg"}},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    const std::string folder = kExamples + "/" + c.folder;
    CapturedRun run = RunCaptured(kFixtureTool, {folder + "/board.txt", dir / "board"});
    ASSERT_EQ(run.exitCode, 0) << c.folder << ": " << run.err;
    for (const char* config : c.configs) {
      EXPECT_EQ(ReadFileBytes(dir / ("board/" + std::string(config))),
                ReadFileBytes(folder + "/" + config))
          << c.folder << "/" << config << " is not what its board.txt describes";
    }
  }
}

TEST(Examples, ThePosixBoardIsListedWithoutDriveSettings) {
  // No line of its configuration names a drive.
  for (const char* config : {"tovran.cfg", "tovranno.cfg"}) {
    std::istringstream lines(ReadFileBytes(kExamples + "/posix/" + config));
    for (std::string line; std::getline(lines, line);) {
      EXPECT_FALSE(line.size() >= 2 && line[1] == ':') << config << ": " << line;
    }
  }
  TempDir dir;
  ASSERT_EQ(RunCaptured(kFixtureTool, {kExamples + "/posix/board.txt", dir / "board"}).exitCode, 0);
  CapturedRun run = RunCaptured(TOVRAN_BINARY, {"/S"}, dir / "board", kNoDoorSettings);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string listing = ReadFileBytes(dir / "board/ALLFILES.TXT");
  // Two files of 24 and 180 blocks of 128 bytes: 3k and 22.5k, rounded up each.
  EXPECT_TRUE(Holds(listing, "FILE AREA: (General Files)")) << listing;
  EXPECT_TRUE(Holds(listing, "README.TXT")) << listing;
  EXPECT_TRUE(Holds(listing, "BBSLIST.ZIP")) << listing;
  EXPECT_TRUE(Holds(listing, "TOTAL of 26k in 2 file(s)")) << listing;
}

TEST(Examples, TheDemoScriptListsTheDemoBoard) {
  TempDir dir;
  std::map<std::string, std::string> settings = kNoDoorSettings;
  settings["TOVRAN"] = TOVRAN_BINARY;
  settings["BBSFIXTURE"] = kFixtureTool;
  CapturedRun run =
      RunCaptured("/bin/sh", {kExamples + "/demo/run-demo.sh", dir / "demo"}, "", settings);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  // Every area but the excluded uploads: 3 + 3 + 1 files of 3 + 1 + 23, 144 + 38 + 113 and
  // 25 k (each file's size rounded up to whole k).
  for (const char* text :
       {"The Springfield Renegade BBS", "FILE AREA: (General Files)", "FILE AREA: (Programming)",
        "FILE AREA: (SysOp Only)", "TOTAL of 347k in 7 file(s)", "Listing made by TOVRAN"}) {
    EXPECT_TRUE(Holds(run.out, text)) << text << "\n" << run.out;
  }
  EXPECT_FALSE(Holds(run.out, "NEWGAME.ZIP")) << run.out;
  EXPECT_TRUE(Holds(run.out, "The demonstration board and its listing: " +
                                 std::filesystem::canonical(dir / "demo").string() +
                                 "/ALLFILES.TXT\n"))
      << run.out;
}

TEST(Examples, TheNodesNightlyListingIsMadeAndCompressed) {
  // The nodes' BBS is the demo board's, C:\RG\; the SysOp's door folder is C:\DOOR\SYSOP\.
  TempDir dir;
  ASSERT_EQ(RunCaptured(kFixtureTool, {kExamples + "/demo/board.txt", dir / "board"}).exitCode, 0);
  const std::string door = dir / "board/C/DOOR/SYSOP";
  std::filesystem::create_directories(door);
  WriteFileBytes(door + "/tovranno.cfg", ReadFileBytes(kExamples + "/nodes/sysop/tovranno.cfg"));
  std::map<std::string, std::string> settings = kNoDoorSettings;
  settings["TOVRAN_DRIVE_C"] = dir / "board/C";
  CapturedRun run = RunCaptured(TOVRAN_BINARY, {"/S"}, door, settings);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Only the archive remains, holding the listing under its bare name.
  EXPECT_FALSE(std::filesystem::exists(door + "/ALLFILES.TXT"));
  ASSERT_TRUE(std::filesystem::exists(door + "/ALLFILES.ZIP"));
  CapturedRun names = RunCaptured("/usr/bin/unzip", {"-Z1", door + "/ALLFILES.ZIP"});
  EXPECT_EQ(names.out, "ALLFILES.TXT\n") << names.err;
}

TEST(Examples, TheInstalledReadmePointsAtNothingOfTheSourceTree) {
  CapturedRun run =
      RunCaptured("/bin/sh", {kSource + "/scripts/installed_readme.sh", kSource + "/README.md",
                              kSource + "/doc/README.installed.md"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(Holds(run.out, "make demo"));
  EXPECT_FALSE(Holds(run.out, "build/"));
  EXPECT_TRUE(Holds(run.out, "run-demo.sh"));
  EXPECT_TRUE(Holds(run.out, "## Running it"));
  // Its commands name the examples where they are installed, so they work from any folder.
  EXPECT_TRUE(
      Holds(run.out, "    bbsfixture /usr/share/doc/tovran/examples/demo/board.txt /srv/tryout\n"));
  EXPECT_TRUE(Holds(run.out, "    cp /usr/share/doc/tovran/examples/demo/header.txt "));
  EXPECT_FALSE(Holds(run.out, " examples/demo/board.txt"));
  // The pictures it shows are installed beside it from doc/.
  for (const char* picture : {"caller.png", "console.png", "listing-page.png"}) {
    EXPECT_TRUE(Holds(run.out, std::string("](") + picture + ")")) << picture;
    EXPECT_FALSE(Holds(run.out, std::string("](doc/") + picture + ")")) << picture;
    EXPECT_TRUE(std::filesystem::exists(kSource + "/doc/" + picture)) << picture;
  }
}

}  // namespace
}  // namespace tovran
