// The BBS's files as the run opened them: every one is known by device and inode however many
// areas the board has, the first ones by the path they were opened at as well.
#include "host/own_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/fake_platform.h"

namespace tovran {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(BbsFileSet, EveryFileIsKnownAndTheFirstOnesByName) {
  TempDir dir;
  BbsFileSet set;
  const std::size_t files = BbsFileSet::kNamed + 6;
  for (std::size_t i = 0; i < files; ++i) {
    const std::string path = dir / ("AREA" + std::to_string(i) + ".DIR");
    WriteFileBytes(path, "records");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    set.Note(fd, path);
    set.Note(fd, path);  // the same file again, on a later pass: still one
    ::close(fd);
  }
  const struct stat first = StatOf(dir / "AREA0.DIR");
  const struct stat last = StatOf(dir / ("AREA" + std::to_string(files - 1) + ".DIR"));
  ASSERT_TRUE(set.Holds(first));
  ASSERT_NE(set.Holder(first), nullptr);
  EXPECT_EQ(*set.Holder(first), dir / "AREA0.DIR");
  EXPECT_EQ(NotOwnFile(first, &set).rfind("the BBS's file ", 0), 0u);
  EXPECT_TRUE(set.Holds(last));
  EXPECT_EQ(set.Holder(last), nullptr);
  EXPECT_EQ(NotOwnFile(last, &set), "one of the BBS's files");

  WriteFileBytes(dir / "NEWFILES.TXT", "the door's own");
  const struct stat own = StatOf(dir / "NEWFILES.TXT");
  EXPECT_FALSE(set.Holds(own));
  EXPECT_EQ(NotOwnFile(own, &set), "");
}

}  // namespace
}  // namespace tovran
