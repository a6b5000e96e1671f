// The file services' advisory lock as the door relies on it, on the disk and in memory alike,
// and a layer over them that changes one call and still locks and creates as they do.
#include "platform/files_wrapper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "host/host_files.h"
#include "support/fake_platform.h"
#include "support/memory_files.h"

namespace tovran::testing {
namespace {

// Both implementations hold DATA\THERE.DAT ("x"); no folder NOFOLDER exists.
struct OnDisk {
  OnDisk() : paths(dir.path()), files(paths) {
    ::mkdir((dir / "DATA").c_str(), 0755);
    WriteFileBytes(dir / "DATA/THERE.DAT", "x");
  }
  TempDir dir;
  HostDosPaths paths;
  HostFiles files;
};

struct InMemory {
  InMemory() { files.Put("DATA\\THERE.DAT", "x"); }
  MemoryFiles files;
};

// One lock step: the call, and the answer it must give.
struct LockStep {
  const char* path;
  bool create;
  DosError want;
};

// The answers of the lock on any Files over the board above: what the door counts on to keep
// two of its runs apart.
void CheckLockAnswers(Files& files) {
  FileHandle held = kNoFile;
  const LockStep before[] = {
      {"DATA\\NEW.LCK", false, kDosFileNotFound},     // missing and not to be made
      {"NOFOLDER\\NEW.LCK", true, kDosPathNotFound},  // no folder to make it in
      {"", false, kDosFileNotFound},
      {"", true, kDosPathNotFound},
  };
  for (const LockStep& step : before) {
    SCOPED_TRACE(std::string(step.path) + (step.create ? " create" : ""));
    FileHandle h = 7;
    EXPECT_EQ(files.OpenLocked(step.path, step.create, h), step.want);
    EXPECT_EQ(h, kNoFile);
  }

  ASSERT_EQ(files.OpenLocked("DATA\\NEW.LCK", true, held), kDosOk);
  ASSERT_NE(held, kNoFile);
  // Made empty, and there for an ordinary open too.
  FileHandle seen = kNoFile;
  ASSERT_EQ(files.Open("DATA\\NEW.LCK", OpenAccess::kRead, seen), kDosOk);
  std::int64_t size = -1;
  EXPECT_EQ(files.Size(seen, size), kDosOk);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(files.Close(seen), kDosOk);

  const LockStep whileHeld[] = {
      {"DATA\\NEW.LCK", true, kDosAccessDenied},
      {"DATA\\NEW.LCK", false, kDosAccessDenied},
      {"data\\new.lck", false, kDosAccessDenied},  // the same file by another spelling
      {"DATA\\THERE.DAT", false, kDosOk},          // another file's lock is its own
  };
  for (const LockStep& step : whileHeld) {
    SCOPED_TRACE(std::string(step.path) + (step.create ? " create" : ""));
    FileHandle h = 7;
    EXPECT_EQ(files.OpenLocked(step.path, step.create, h), step.want);
    if (step.want == kDosOk) {
      ASSERT_NE(h, kNoFile);
      // Locking an existing file leaves its bytes alone.
      EXPECT_EQ(files.Size(h, size), kDosOk);
      EXPECT_EQ(size, 1);
      EXPECT_EQ(files.Close(h), kDosOk);
    } else {
      EXPECT_EQ(h, kNoFile);
    }
  }

  // The lock goes with the handle.
  EXPECT_EQ(files.Close(held), kDosOk);
  FileHandle again = kNoFile;
  EXPECT_EQ(files.OpenLocked("DATA\\NEW.LCK", false, again), kDosOk);
  EXPECT_NE(again, kNoFile);
  EXPECT_EQ(files.Close(again), kDosOk);
}

TEST(FileLock, OnDiskAnswers) {
  OnDisk board;
  CheckLockAnswers(board.files);
  EXPECT_EQ(board.files.OpenCount(), 0u);
}

TEST(FileLock, InMemoryAnswersAsOnDisk) {
  InMemory board;
  CheckLockAnswers(board.files);
  EXPECT_EQ(board.files.OpenCount(), 0u);
  EXPECT_EQ(board.files.LockCount(), 0u);
  EXPECT_EQ(board.files.created.count("DATA\\NEW.LCK"), 1u);
}

// A layer that changes reads only, as a test's fault layer does.
class ShortReads : public FilesWrapper {
 public:
  using FilesWrapper::FilesWrapper;
  DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override {
    return FilesWrapper::Read(handle, buffer, count > 1 ? 1 : count, got);
  }
};

void CheckWrapperLocksAndCreates(Files& inner) {
  ShortReads layer(inner);
  FileHandle held = kNoFile;
  ASSERT_EQ(layer.OpenLocked("DATA\\RUN.LCK", true, held), kDosOk);
  ASSERT_NE(held, kNoFile);
  // The lock taken through the layer is a real one: the files underneath refuse a second.
  FileHandle other = kNoFile;
  EXPECT_EQ(inner.OpenLocked("DATA\\RUN.LCK", false, other), kDosAccessDenied);
  EXPECT_EQ(layer.OpenLocked("DATA\\RUN.LCK", false, other), kDosAccessDenied);
  EXPECT_EQ(layer.Close(held), kDosOk);
  EXPECT_EQ(inner.OpenLocked("DATA\\RUN.LCK", false, other), kDosOk);
  EXPECT_EQ(inner.Close(other), kDosOk);

  // The exclusive create goes through too: an existing file is left alone.
  FileHandle made = 7;
  EXPECT_EQ(layer.CreateNew("DATA\\THERE.DAT", made), kDosFileExists);
  EXPECT_EQ(made, kNoFile);
  ASSERT_EQ(layer.CreateNew("DATA\\SWAP.IMG", made), kDosOk);
  EXPECT_EQ(layer.Write(made, "ab", 2), kDosOk);
  EXPECT_EQ(layer.Close(made), kDosOk);
  EXPECT_EQ(inner.CreateNew("DATA\\SWAP.IMG", made), kDosFileExists);

  // And the one call it changes is changed.
  FileHandle h = kNoFile;
  ASSERT_EQ(layer.Open("DATA\\SWAP.IMG", OpenAccess::kRead, h), kDosOk);
  char bytes[2] = {};
  std::size_t got = 0;
  EXPECT_EQ(layer.Read(h, bytes, 2, got), kDosOk);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(bytes[0], 'a');
  EXPECT_EQ(layer.Close(h), kDosOk);
}

TEST(FilesWrapper, OneOverrideStillLocksAndCreatesOnDisk) {
  OnDisk board;
  CheckWrapperLocksAndCreates(board.files);
  EXPECT_EQ(ReadFileBytes(board.dir / "DATA/SWAP.IMG"), "ab");
}

TEST(FilesWrapper, OneOverrideStillLocksAndCreatesInMemory) {
  InMemory board;
  CheckWrapperLocksAndCreates(board.files);
  ASSERT_NE(board.files.Get("DATA\\SWAP.IMG"), nullptr);
  EXPECT_EQ(*board.files.Get("DATA\\SWAP.IMG"), "ab");
}

}  // namespace
}  // namespace tovran::testing
