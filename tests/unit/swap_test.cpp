// The child runner's swap layer: where the door's image goes while a child runs, that it comes
// back byte for byte, and every way the swap can fail.
#include "transfer/swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files_wrapper.h"
#include "support/fake_platform.h"
#include "transfer/child_runner.h"

namespace tovran {
namespace {

using testing::ExecCall;
using testing::FakeEms;
using testing::FakePlatform;
using testing::FileExists;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The file service with chosen calls failing (counted from 0, every call of its kind).
class FailingFiles : public FilesWrapper {
 public:
  using FilesWrapper::FilesWrapper;
  int failSeek = -1, failWrite = -1, failRead = -1, failCreate = -1;

  DosError Create(std::string_view p, FileHandle& h) override {
    if (creates_++ == failCreate) return kDosAccessDenied;
    return FilesWrapper::Create(p, h);
  }
  DosError CreateNew(std::string_view p, FileHandle& h) override {
    if (creates_++ == failCreate) return kDosAccessDenied;
    return FilesWrapper::CreateNew(p, h);
  }
  DosError Seek(FileHandle h, std::int64_t o) override {
    if (seeks_++ == failSeek) return kDosAccessDenied;
    return FilesWrapper::Seek(h, o);
  }
  DosError Read(FileHandle h, void* b, std::size_t c, std::size_t& got) override {
    if (reads_++ == failRead) {
      got = 0;
      return kDosReadPastEnd;
    }
    return FilesWrapper::Read(h, b, c, got);
  }
  DosError Write(FileHandle h, const void* d, std::size_t c) override {
    if (writes_++ == failWrite) return kDosWriteFailed;
    return FilesWrapper::Write(h, d, c);
  }
  int writes() const { return writes_; }

 private:
  int seeks_ = 0, writes_ = 0, reads_ = 0, creates_ = 0;
};

class SwapTest : public ::testing::Test {
 protected:
  SwapTest() {
    // Something of every kind in the records, and a region large enough to take several EMS
    // pages and several swap file blocks, with a pattern that shows any misplaced byte.
    door.state.ComPort = 3;
    door.state.CallerName = "TEST CALLER";
    door.state.ProgramText = "ZIP ";
    door.config.ArchiveBase = "D:\\TEMP\\NEWFILES";
    door.config.Protocols[1].Command = "Zmodem,sz %F";
    extra.resize(100001);
    for (std::size_t i = 0; i < extra.size(); ++i)
      extra[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    SwapAddRegion(door, extra.data(), extra.size());
  }

  void UseEms() { fake.Services().ems = &ems; }
  void UseFailingFiles() { fake.Services().files = &failing; }

  // The door's image as it is in memory now.
  std::string Image() const {
    std::string bytes(reinterpret_cast<const char*>(&door.state), sizeof(DoorState));
    bytes.append(reinterpret_cast<const char*>(&door.config), sizeof(DoorConfig));
    bytes.append(reinterpret_cast<const char*>(extra.data()), extra.size());
    return bytes;
  }
  bool ImageReleased() const {
    std::string bytes = Image();
    return door.swap.arena.empty() && bytes.find_first_not_of('\0') == std::string::npos;
  }
  std::int32_t Bytes() const { return static_cast<std::int32_t>(SwapImageSize(door)); }
  int Pages() const { return (Bytes() + 16383) / 16384; }
  std::string SwapFile() const { return tmp / "SWAP.$$$"; }

  void ExpectIdle() {
    EXPECT_FALSE(door.swap.EmsReserved);
    EXPECT_FALSE(door.swap.SwapFileOpen);
    EXPECT_EQ(ems.OpenHandles(), 0u);
    EXPECT_EQ(ems.FreePageCount(), ems.TotalPages());
    EXPECT_FALSE(FileExists(SwapFile()));
    EXPECT_TRUE(door.swap.arena.empty());
  }

  TempDir tmp;
  FakePlatform fake{tmp.path()};
  Door door{fake.Services()};
  FakeEms ems{64};
  FailingFiles failing{fake.files};
  std::vector<std::uint8_t> extra;
};

TEST_F(SwapTest, ImageIsTheDoorsRecordsAndTheAddedRegions) {
  EXPECT_EQ(SwapImageSize(door),
            static_cast<std::int64_t>(sizeof(DoorState) + sizeof(DoorConfig) + extra.size()));
}

TEST_F(SwapTest, ExpandedMemoryHoldsTheImageWhileTheChildRuns) {
  UseEms();
  const std::string before = Image();
  bool ran = false;
  fake.exec.whileRunning = [&](const ExecCall&) {
    ran = true;
    EXPECT_TRUE(door.swap.EmsReserved);
    EXPECT_FALSE(door.swap.SwapFileOpen);
    EXPECT_FALSE(FileExists(SwapFile()));
    EXPECT_TRUE(ImageReleased());
    EXPECT_EQ(ems.FreePageCount(), 64 - Pages());
    // The pages hold the image in order, 16 KB each.
    std::string held;
    for (int page = 0; page < Pages(); ++page) {
      ASSERT_EQ(ems.EmulatedEms::MapPage(door.swap.EmsHandle, page, 1), kEmsOk);
      held.append(reinterpret_cast<const char*>(ems.PhysicalPage(1)), kEmsPageSize);
    }
    EXPECT_EQ(held.substr(0, before.size()), before);
  };
  RunChild(door, "zip ", "-q NEWFILES.ZIP NEWFILES.TXT");
  EXPECT_TRUE(ran);
  EXPECT_EQ(Image(), before);
  ExpectIdle();

  std::vector<std::string> expected{"allocate " + std::to_string(Pages()), "frame", "save"};
  for (int page = 0; page < Pages(); ++page)
    expected.push_back("map " + std::to_string(page) + " 0");
  expected.push_back("restore");
  expected.push_back("save");
  for (int page = 0; page < Pages(); ++page)
    expected.push_back("map " + std::to_string(page) + " 0");
  expected.push_back("restore");
  expected.push_back("free");
  EXPECT_EQ(ems.log, expected);
  ASSERT_EQ(fake.exec.calls.size(), 1u);
  EXPECT_EQ(fake.exec.calls[0].program, "zip ");
  EXPECT_EQ(fake.exec.calls[0].tail, "-q NEWFILES.ZIP NEWFILES.TXT");
}

TEST_F(SwapTest, SwapFileHoldsExactlyTheImageWhileTheChildRuns) {
  // A file of that name left over is overwritten, then deleted.
  WriteFileBytes(SwapFile(), std::string(300000, 'x'));
  const std::string before = Image();
  bool ran = false;
  fake.exec.whileRunning = [&](const ExecCall&) {
    ran = true;
    EXPECT_TRUE(door.swap.SwapFileOpen);
    EXPECT_FALSE(door.swap.EmsReserved);
    EXPECT_TRUE(ImageReleased());
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(SwapFile())), Bytes());
    EXPECT_EQ(ReadFileBytes(SwapFile()), before);
  };
  RunChild(door, "zip ", "-q NEWFILES.ZIP NEWFILES.TXT");
  EXPECT_TRUE(ran);
  EXPECT_EQ(Image(), before);
  ExpectIdle();
}

// A name planted where the swap file goes (a link to a BBS file, or to a file not there yet)
// is removed and never written through; the swap file is the door's alone while the child
// runs, and gone afterwards.
TEST_F(SwapTest, SwapFileIsTheDoorsAloneAndNoLinkIsFollowed) {
  struct Case {
    const char* what;
    std::string target;  // where the planted link points
    bool targetExists;
  };
  const Case cases[] = {
      {"link to users.dat", tmp / "users.dat", true},
      {"link to nothing", tmp / "FBASES.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.targetExists) WriteFileBytes(c.target, std::string(1070, 'u'));
    ASSERT_EQ(::symlink(c.target.c_str(), SwapFile().c_str()), 0);
    const std::string before = Image();
    bool ran = false;
    fake.exec.whileRunning = [&](const ExecCall&) {
      ran = true;
      struct stat st;
      ASSERT_EQ(::lstat(SwapFile().c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0077, 0u);
      EXPECT_EQ(st.st_size, Bytes());
      EXPECT_EQ(ReadFileBytes(SwapFile()), before);
    };
    RunChild(door, "zip ", "-q NEWFILES.ZIP NEWFILES.TXT");
    EXPECT_TRUE(ran);
    EXPECT_EQ(Image(), before);
    struct stat st;
    EXPECT_NE(::lstat(SwapFile().c_str(), &st), 0);
    if (c.targetExists) {
      EXPECT_EQ(ReadFileBytes(c.target), std::string(1070, 'u'));
    } else {
      EXPECT_FALSE(FileExists(c.target));
    }
    ExpectIdle();
  }
}

TEST_F(SwapTest, SwapFileIsWrittenInBlocksOf32K) {
  UseFailingFiles();
  RunChild(door, "zip ", "x");
  EXPECT_EQ(failing.writes(), (Bytes() + 32767) / 32768);
  ExpectIdle();
}

TEST_F(SwapTest, FreeSpaceMustExceedTheImage) {
  struct Case {
    std::int64_t free;
    bool swapped;
  };
  const std::int64_t bytes = Bytes();
  for (const Case& c :
       {Case{bytes - 1, false}, Case{bytes, false}, Case{bytes + 1, true}, Case{-1, false}}) {
    fake.exec.calls.clear();
    fake.exec.freeSpaceOf[fake.exec.currentDrive - 'A' + 1] = c.free;
    bool sawFile = false, sawReleased = false;
    fake.exec.whileRunning = [&](const ExecCall&) {
      sawFile = FileExists(SwapFile());
      sawReleased = ImageReleased();
      // Without room the program still runs, with the door left in memory.
      if (!c.swapped) {
        EXPECT_EQ(door.state.ComPort, 3);
      }
    };
    const std::string before = Image();
    RunChild(door, "zip ", "-q A B");
    EXPECT_EQ(sawFile, c.swapped) << c.free;
    EXPECT_EQ(sawReleased, c.swapped) << c.free;
    EXPECT_EQ(fake.exec.calls.size(), 1u) << c.free;
    EXPECT_EQ(Image(), before);
    ExpectIdle();
  }
}

TEST_F(SwapTest, SwapFileNameWithADriveUsesThatDrivesFreeSpace) {
  std::filesystem::create_directories(tmp / "e");
  fake.paths.MapDrive('E', tmp / "e");
  fake.exec.freeSpaceOf[5] = Bytes();
  EXPECT_FALSE(SwapSetup(door, "E:\\SWAP.$$$"));
  EXPECT_FALSE(FileExists(tmp / "e/SWAP.$$$"));
  fake.exec.freeSpaceOf[5] = Bytes() + 1;
  fake.exec.freeSpaceOf[3] = 0;  // the current drive has no room, which does not matter
  ASSERT_TRUE(SwapSetup(door, "e:\\SWAP.$$$"));
  EXPECT_TRUE(FileExists(tmp / "e/SWAP.$$$"));
  SwapRelease(door);
  EXPECT_FALSE(FileExists(tmp / "e/SWAP.$$$"));
  EXPECT_FALSE(door.swap.SwapFileOpen);
}

TEST_F(SwapTest, CommandTailAndProgramPathAreCutForTheSwappedRun) {
  const std::string program = "D:\\" + std::string(63, 'P') + ".EXE";  // 70 characters
  const std::string tail(130, 'a');
  ASSERT_EQ(program.size(), 70u);
  RunChild(door, program, tail);
  ASSERT_EQ(fake.exec.calls.size(), 1u);
  EXPECT_EQ(fake.exec.calls[0].program, program.substr(0, 63));
  EXPECT_EQ(fake.exec.calls[0].tail, tail.substr(0, 126));

  // When the cut path names nothing, the plain run gets the whole path.
  fake.exec.calls.clear();
  fake.exec.missing.insert(program.substr(0, 63));
  RunChild(door, program, tail);
  ASSERT_EQ(fake.exec.calls.size(), 2u);
  EXPECT_EQ(fake.exec.calls[1].program, program);
  EXPECT_EQ(fake.exec.calls[1].tail, tail.substr(0, 126));
  ExpectIdle();
}

TEST_F(SwapTest, MissingProgramFailsTwiceAndRunChildReturns) {
  for (bool withEms : {false, true}) {
    fake.exec.calls.clear();
    fake.Services().ems = withEms ? &ems : nullptr;
    fake.exec.missing.insert("NOSUCH.EXE");
    fake.screen.Write("left over from before");
    const std::string before = Image();
    RunChild(door, "NOSUCH.EXE ", "-x");
    ASSERT_EQ(fake.exec.calls.size(), 2u);
    EXPECT_EQ(fake.exec.calls[0].program, "NOSUCH.EXE ");
    EXPECT_EQ(fake.exec.calls[1].program, "NOSUCH.EXE ");
    EXPECT_EQ(fake.exec.LastExitCode(), kNotStartedExitCode);
    // The screen was cleared for the plain run.
    EXPECT_EQ(fake.screen.RowText(1), std::string(80, ' '));
    EXPECT_EQ(Image(), before);
    ExpectIdle();
  }
}

TEST_F(SwapTest, OtherPlacesForTheImageWhenExpandedMemoryCannotTakeIt) {
  struct Case {
    const char* what;
    bool failAllocation, noFrame, preferEms;
    std::uint16_t pages;
  };
  const Case cases[] = {
      {"allocation fails", true, false, true, 64},
      {"no page frame", false, true, true, 64},
      {"too few pages", false, false, true, 2},
      {"EMS not preferred", false, false, false, 64},
  };
  for (const Case& c : cases) {
    FakeEms small(c.pages);
    small.failAllocation = c.failAllocation;
    small.noFrame = c.noFrame;
    fake.Services().ems = &small;
    door.swap.PreferEms = c.preferEms;
    bool sawFile = false;
    fake.exec.whileRunning = [&](const ExecCall&) {
      sawFile = FileExists(SwapFile());
      EXPECT_FALSE(door.swap.EmsReserved) << c.what;
      EXPECT_EQ(small.OpenHandles(), 0u) << c.what;
    };
    const std::string before = Image();
    RunChild(door, "zip ", "-q A B");
    EXPECT_TRUE(sawFile) << c.what;
    EXPECT_EQ(Image(), before) << c.what;
    EXPECT_EQ(small.OpenHandles(), 0u) << c.what;
    EXPECT_FALSE(FileExists(SwapFile())) << c.what;
  }
}

// The image could not be put away, or the block not shrunk: the door is intact and the
// program runs once, plainly.
TEST_F(SwapTest, FailuresBeforeTheChildFallBackToAPlainRun) {
  enum Fault { kEmsMap, kFileSeek, kFileWrite, kShrinkEms, kShrinkFile };
  for (Fault fault : {kEmsMap, kFileSeek, kFileWrite, kShrinkEms, kShrinkFile}) {
    SCOPED_TRACE(static_cast<int>(fault));
    FakeEms freshEms(64);
    FailingFiles files(fake.files);
    fake.Services().files = &files;
    fake.Services().ems = nullptr;
    fake.exec.calls.clear();
    fake.exec.resizes.clear();
    fake.exec.failResizeCall = -1;
    switch (fault) {
      case kEmsMap:
        fake.Services().ems = &freshEms;
        freshEms.failMapAfter = 1;  // the second page cannot be mapped
        break;
      case kFileSeek:
        files.failSeek = 0;
        break;
      case kFileWrite:
        files.failWrite = 1;
        break;
      case kShrinkEms:
        fake.Services().ems = &freshEms;
        fake.exec.failResizeCall = 0;
        break;
      case kShrinkFile:
        fake.exec.failResizeCall = 0;
        break;
    }
    fake.screen.Write("before");
    bool intact = false;
    fake.exec.whileRunning = [&](const ExecCall&) {
      intact = door.state.ComPort == 3 && door.state.CallerName.View() == "TEST CALLER" &&
               extra[12345] == static_cast<std::uint8_t>((12345 * 7 + 12345 / 251) & 0xFF);
    };
    const std::string before = Image();
    RunChild(door, "zip ", "-q A B");
    EXPECT_TRUE(intact);
    ASSERT_EQ(fake.exec.calls.size(), 1u);
    EXPECT_EQ(fake.exec.calls[0].tail, "-q A B");
    EXPECT_EQ(fake.screen.RowText(1), std::string(80, ' '));
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(freshEms.OpenHandles(), 0u);
    EXPECT_FALSE(door.swap.EmsReserved);
    EXPECT_FALSE(door.swap.SwapFileOpen);
    EXPECT_FALSE(FileExists(SwapFile()));
    fake.Services().files = &fake.files;
  }
}

// The image could not be brought back: the program ends on the spot with its own exit code
// and without its exit actions, what it reserved given back.
TEST_F(SwapTest, LostImageEndsTheProgramAtOnce) {
  enum Fault { kGrowBack, kEmsRestoreMap, kFileSeekBack, kFileReadBack, kFileTruncated };
  struct Case {
    Fault fault;
    int exitCode;
  };
  for (const Case& c : {Case{kGrowBack, 255}, Case{kEmsRestoreMap, 253}, Case{kFileSeekBack, 254},
                        Case{kFileReadBack, 254}, Case{kFileTruncated, 254}}) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    TempDir dir;
    FakePlatform platform(dir.path());
    Door d(platform.Services());
    FakeEms freshEms(64);
    FailingFiles files(platform.files);
    platform.Services().files = &files;
    switch (c.fault) {
      case kGrowBack:
        platform.exec.failResizeCall = 1;
        break;
      case kEmsRestoreMap:
        platform.Services().ems = &freshEms;
        freshEms.failMapAfter = static_cast<int>((SwapImageSize(d) + 16383) / 16384);
        break;
      case kFileSeekBack:
        files.failSeek = 1;
        break;
      case kFileReadBack:
        files.failRead = 0;
        break;
      case kFileTruncated:
        platform.exec.whileRunning = [&](const ExecCall&) {
          std::filesystem::resize_file(dir / "SWAP.$$$", 100);
        };
        break;
    }
    try {
      RunChild(d, "zip ", "-q A B");
      ADD_FAILURE() << "the run went on";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, c.exitCode);
      EXPECT_TRUE(end.skipExitActions);
    }
    EXPECT_EQ(platform.exec.calls.size(), 1u);
    // The page map is put back before the pages go, or the driver would keep them.
    EXPECT_EQ(freshEms.OpenHandles(), 0u);
  }
}

TEST_F(SwapTest, SetupRefusesWhileSomethingIsReserved) {
  ASSERT_TRUE(SwapSetup(door, kSwapFileName));
  EXPECT_TRUE(door.swap.SwapFileOpen);
  EXPECT_EQ(door.swap.SavedBytes, Bytes());
  EXPECT_FALSE(SwapSetup(door, kSwapFileName));
  SwapRelease(door);
  ExpectIdle();
  UseEms();
  ASSERT_TRUE(SwapSetup(door, kSwapFileName));
  EXPECT_TRUE(door.swap.EmsReserved);
  EXPECT_NE(door.swap.EmsFrameSegment, 0);
  EXPECT_FALSE(SwapSetup(door, kSwapFileName));
  SwapRelease(door);
  ExpectIdle();
  // Without a name and without expanded memory there is nowhere to put the image.
  fake.Services().ems = nullptr;
  EXPECT_FALSE(SwapSetup(door, ""));
  ExpectIdle();
}

TEST_F(SwapTest, ExitHandlerReleasesWhatIsReserved) {
  ChildRunnerStartup(door);
  ChildRunnerStartup(door);  // once only
  ASSERT_TRUE(SwapSetup(door, kSwapFileName));
  ASSERT_TRUE(FileExists(SwapFile()));
  door.exits.RunAll();
  ExpectIdle();

  Door other(fake.Services());
  UseEms();
  ChildRunnerStartup(other);
  ASSERT_TRUE(SwapSetup(other, kSwapFileName));
  EXPECT_EQ(ems.OpenHandles(), 1u);
  other.exits.RunAll();
  EXPECT_FALSE(other.swap.EmsReserved);
  EXPECT_EQ(ems.OpenHandles(), 0u);
}

TEST_F(SwapTest, ChildStreamsArePassedOn) {
  RunChild(door, "zip ", "a b");
  RunChild(door, "sz ", "a", ChildStdio::kCallerLine);
  ASSERT_EQ(fake.exec.calls.size(), 2u);
  EXPECT_EQ(fake.exec.calls[0].stdio, ChildStdio::kConsole);
  EXPECT_EQ(fake.exec.calls[1].stdio, ChildStdio::kCallerLine);
}

TEST(SwapWithoutExec, NothingRunsAndNothingIsLeft) {
  TempDir tmp;
  FakePlatform fake(tmp.path());
  fake.Services().exec = nullptr;
  Door door(fake.Services());
  RunChild(door, "zip ", "a b");
  EXPECT_FALSE(door.swap.SwapFileOpen);
  EXPECT_FALSE(FileExists(tmp / "SWAP.$$$"));
}

}  // namespace
}  // namespace tovran
