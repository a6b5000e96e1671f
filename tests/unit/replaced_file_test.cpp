// A page written beside its place and put there whole, on real files: the mode it takes, the
// names it stays off, and every failure leaving the page before it as it was.
#include "listing/replaced_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "listing/html_listing.h"
#include "support/fake_platform.h"
#include "support/fault_files.h"
#include "support/web_board.h"

namespace tovran {
namespace {

using testing::FaultFiles;
using testing::FolderEntries;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class ReplacedFileTest : public ::testing::Test {
 protected:
  ReplacedFileTest() : paths(dir.path()), files(paths) {}
  DosError Write(Files& through, std::string_view text) {
    ReplacedFile page(through, "page.html");
    if (DosError err = page.Open(); err != kDosOk) return err;
    page.Out().Put(text);
    page.Flush();
    return page.Commit();
  }
  TempDir dir;
  HostDosPaths paths;
  HostFiles files;
};

TEST_F(ReplacedFileTest, TakesTheModeOfThePageBeforeElseReadableByAll) {
  ASSERT_EQ(Write(files, "first"), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "page.html"), "first");
  EXPECT_EQ(ModeOf(dir / "page.html"), 0644u);
  ASSERT_EQ(::chmod((dir / "page.html").c_str(), 0640), 0);
  ASSERT_EQ(Write(files, "second"), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "page.html"), "second");
  EXPECT_EQ(ModeOf(dir / "page.html"), 0640u);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.html"});
}

TEST_F(ReplacedFileTest, StaysOffNamesTakenAndReplacesALinkNotItsTarget) {
  WriteFileBytes(dir / "victim", "victim");
  WriteFileBytes(dir / "page.html.tmp", "left by a crash");
  ASSERT_EQ(::symlink("victim", (dir / "page.html.tmp1").c_str()), 0);
  ASSERT_EQ(::symlink("victim", (dir / "page.html").c_str()), 0);
  ASSERT_EQ(Write(files, "new"), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "victim"), "victim");
  EXPECT_EQ(ReadFileBytes(dir / "page.html.tmp"), "left by a crash");
  EXPECT_EQ(ReadFileBytes(dir / "page.html"), "new");
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "page.html").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(FolderEntries(dir.path()),
            (std::vector<std::string>{"page.html", "page.html.tmp", "page.html.tmp1", "victim"}));
}

TEST_F(ReplacedFileTest, AFolderInThePlaceIsRefusedAndNothingIsLeft) {
  ASSERT_EQ(::mkdir((dir / "page.html").c_str(), 0755), 0);
  EXPECT_EQ(Write(files, "new"), kDosAccessDenied);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.html"});
}

// A page never takes the place of one of the BBS's files, nor of a name of a file with others:
// the file stays as it was, and nothing is left beside it.
TEST_F(ReplacedFileTest, NeverReplacesAFileOfTheBbsOrOfOtherNames) {
  WriteFileBytes(dir / "page.html", "the BBS's own");
  FileHandle bbs = kNoFile;
  ASSERT_EQ(files.OpenRecord("page.html", bbs), kDosOk);
  EXPECT_EQ(Write(files, "new"), kDosAccessDenied);
  EXPECT_EQ(ReadFileBytes(dir / "page.html"), "the BBS's own");
  ASSERT_EQ(files.Close(bbs), kDosOk);

  TempDir other;
  HostDosPaths otherPaths(other.path());
  HostFiles otherFiles(otherPaths);
  WriteFileBytes(other / "users.dat", "records");
  ASSERT_EQ(::link((other / "users.dat").c_str(), (other / "page.html").c_str()), 0);
  ReplacedFile page(otherFiles, "page.html");
  ASSERT_EQ(page.Open(), kDosOk);
  page.Out().Put("new");
  page.Flush();
  EXPECT_EQ(page.Commit(), kDosAccessDenied);
  EXPECT_EQ(ReadFileBytes(other / "page.html"), "records");
  EXPECT_EQ(FolderEntries(other.path()), (std::vector<std::string>{"page.html", "users.dat"}));
}

// Every call of a whole page's writing failed in turn: the run learns the disk's error and
// the page before it stays whole, with nothing beside it.
TEST_F(ReplacedFileTest, EveryFailureLeavesThePageBefore) {
  WriteFileBytes(dir / "page.html", "the page before");
  ASSERT_EQ(::chmod((dir / "page.html").c_str(), 0604), 0);
  FaultFiles counting(files);
  {
    HtmlListing whole(counting, "page.html");
    testing::TellSmallBoard(whole);
    ASSERT_EQ(whole.Finish(), kDosOk);
  }
  const int calls = static_cast<int>(counting.calls.size());
  ASSERT_GE(calls, 3);  // create, write, replace
  WriteFileBytes(dir / "page.html", "the page before");
  for (int k = 1; k <= calls; ++k) {
    FaultFiles faulty(files);
    faulty.failAt = k;
    faulty.failWith = kDosWriteFailed;
    HtmlListing page(faulty, "page.html");
    testing::TellSmallBoard(page);
    EXPECT_EQ(page.Finish(), kDosWriteFailed) << "call " << k;
    EXPECT_EQ(ReadFileBytes(dir / "page.html"), "the page before") << "call " << k;
    EXPECT_EQ(ModeOf(dir / "page.html"), 0604u);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.html"}) << "call " << k;
    EXPECT_EQ(files.OpenCount(), 0u);
  }
}

}  // namespace
}  // namespace tovran
