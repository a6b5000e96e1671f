// The door's binary stopped while it writes the web page and the JSON document: a SIGTERM in
// the middle of the scan, and a disk that fills up under the page (a small tmpfs, where this
// machine lets one be mounted). Each ends the way the door's stops are documented to, and the
// page and the document of the run before stay byte for byte, nothing left beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/file_bytes.h"
#include "board/fixture_text.h"
#include "support/caller_line.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using testing::CapturedRun;
using testing::DoorProcess;
using testing::FileExists;
using testing::ReadFileBytes;
using testing::RunCaptured;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string kOldPage = "<!DOCTYPE html><title>Yesterday's files</title>\n";
const std::string kOldJson = "{\"format\":\"tovran-listing\",\"version\":1,\"board\":\"old\"}\n";

constexpr std::string_view kBoard =
    "[system]\ndataDirectory = RG\\DATA\\\n[user]\nuserName = JOHN SMITH\n"
    "[drop]\nportLine = COM0\nfirstName = John\nlastName = Smith\n"
    "[config]\nbbsPath = RG\\\n[sysop]\nbbsPath = RG\\\n";

// A board of areas of filesPerArea files each, the page's folder WWW/ beside it holding the
// page and the document of a run before.
void WriteBoard(const TempDir& dir, int areas, int filesPerArea) {
  testing::FixtureSet set = testing::ParseFixtureText(kBoard);
  for (int a = 0; a < areas; ++a) {
    testing::FixtureArea area{"|1" + std::to_string(a % 10) + "Area " + std::to_string(a + 1),
                              "AREA" + std::to_string(a + 1), "", ""};
    std::vector<testing::FixtureFile> files;
    for (int f = 0; f < filesPerArea; ++f) {
      files.push_back({"F" + std::to_string(a) + "_" + std::to_string(f) + ".ZIP",
                       "|14A file ^1of the board & <its> \"words\" " + std::to_string(f),
                       static_cast<std::int16_t>(f % 50), static_cast<std::uint16_t>(8 + f % 900),
                       static_cast<std::uint16_t>(14000 + f % 400)});
    }
    area.files = std::move(files);
    area.scanFlags = std::string("\x01", 1);
    set.bbs.areas.push_back(std::move(area));
  }
  testing::WriteFixtureSet(set, dir.path());
  std::filesystem::create_directories(dir / "WWW");
}

void WriteOldForms(const TempDir& dir) {
  WriteFileBytes(dir / "WWW/page.html", kOldPage);
  WriteFileBytes(dir / "WWW/files.json", kOldJson);
}

const std::vector<std::string> kArgs = {"/S", "--html", "WWW/page.html", "--json",
                                        "WWW/files.json"};

// What the page's folder holds besides the page and the document.
std::vector<std::string> LeftBeside(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "WWW")) {
    const std::string name = entry.path().filename().string();
    if (name != "page.html" && name != "files.json") names.push_back(name);
  }
  return names;
}

// SIGTERM once the page's new file is there, the scan still going: the run ends as a stop
// signal ends it, and nothing of the new page is put in place.
TEST(WebInterrupt, ASigtermMidScanLeavesThePageBefore) {
  TempDir dir;
  WriteBoard(dir, 6, 25'000);
  WriteOldForms(dir);
  DoorProcess door(TOVRAN_BINARY, dir.path(), {{"TOVRAN_COM1", ""}}, kArgs);
  const std::string temp = dir / "WWW/page.html.tmp";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!FileExists(temp) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  ASSERT_TRUE(FileExists(temp)) << door.Log();
  door.Signal(SIGTERM);
  const std::optional<int> exitCode = door.WaitForExit(30'000);
  ASSERT_TRUE(exitCode.has_value());
  // A stop signal is a normal end.
  EXPECT_EQ(*exitCode, 0) << door.Log();
  EXPECT_EQ(ReadFileBytes(dir / "WWW/page.html"), kOldPage);
  EXPECT_EQ(ReadFileBytes(dir / "WWW/files.json"), kOldJson);
  EXPECT_EQ(LeftBeside(dir), std::vector<std::string>{});
  // It was stopped, not let finish: the listing went with it.
  EXPECT_FALSE(FileExists(dir / "NEWFILES.TXT"));
}

// The page's folder on a tmpfs too small for the new page: a full disk, exit 101, and the old
// forms stay.
class WebFullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBoard(dir, 1, 3000);
    CapturedRun mount = RunCaptured(
        "/bin/mount", {"-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs", dir / "WWW"});
    if (mount.exitCode != 0) {
      GTEST_SKIP() << "no tmpfs could be mounted here (needs root and a mount namespace that "
                      "allows it): "
                   << mount.err;
    }
    mounted = true;
    WriteOldForms(dir);
  }
  void TearDown() override {
    if (mounted) RunCaptured("/bin/umount", {dir / "WWW"});
  }
  TempDir dir;
  bool mounted = false;
};

TEST_F(WebFullDisk, ThePageBeforeStaysAndTheRunSaysWhy) {
  CapturedRun run = RunCaptured(TOVRAN_BINARY, kArgs, dir.path(), {{"TOVRAN_COM1", ""}});
  EXPECT_EQ(run.exitCode, 101) << run.err;
  EXPECT_NE(run.err.find("page.html"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes(dir / "WWW/page.html"), kOldPage);
  EXPECT_EQ(ReadFileBytes(dir / "WWW/files.json"), kOldJson);
  EXPECT_EQ(LeftBeside(dir), std::vector<std::string>{});
  // The same run where the page has room makes it.
  RunCaptured("/bin/umount", {dir / "WWW"});
  mounted = false;
  WriteOldForms(dir);
  CapturedRun roomy = RunCaptured(TOVRAN_BINARY, kArgs, dir.path(), {{"TOVRAN_COM1", ""}});
  EXPECT_EQ(roomy.exitCode, 0) << roomy.err;
  EXPECT_NE(ReadFileBytes(dir / "WWW/page.html").find("F0_2999.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace tovran
