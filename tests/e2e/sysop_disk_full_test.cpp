// A SysOp run that fills a real disk: a small tmpfs under the listing and the archive, with an
// archive of an earlier run in place. Mounting needs root; elsewhere the test says why it skips.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "support/caller_line.h"
#include "support/captured_run.h"

namespace tovran::testing {
namespace {

namespace fs = std::filesystem;

// A tmpfs of 64 KiB on a folder, taken away again at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    fs::create_directories(folder);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST(SysOpDiskFull, TheListingAndTheOldArchiveGo) {
  TempDir dir;
  SmallDisk disk(dir / "WORK");
  if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs root)";
  FixtureSet set = CallerFixture();
  std::vector<FixtureFile> files;
  // Far more lines than 64 KiB hold.
  for (int i = 1; i <= 2000; ++i) {
    const std::string n = std::to_string(10000 + i).substr(1);
    files.push_back({"F" + n + ".ZIP", "Description of file number " + n, 1, 8, 3450});
  }
  set.bbs.areas[0].files = files;
  SysOpCfg sysop;
  sysop.bbsPath = "RG\\";
  sysop.listingPath = "WORK\\NEWFILES.TXT";
  sysop.archiveBase = "WORK\\NEWFILES";
  sysop.archiverLine = "ZIP,zip -q -j";
  set.sysopConfig = sysop;
  WriteFixtureSet(set, dir.path());
  WriteFileBytes(dir / "WORK/NEWFILES.ZIP", std::string(8192, 'o'));
  CapturedRun run = RunCaptured(TOVRAN_BINARY, {"/S"}, dir.path(), DriveSettings(set, dir.path()));
  EXPECT_EQ(run.exitCode, 101) << run.out << run.err;
  EXPECT_NE(run.err.find("no space left on its drive"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "WORK/NEWFILES.TXT"));
  EXPECT_FALSE(fs::exists(dir / "WORK/NEWFILES.ZIP"));
}

}  // namespace
}  // namespace tovran::testing
