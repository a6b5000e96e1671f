// Required files that are missing or short end the run through the I/O stop, with the error
// number as the exit code; and a run leaves the BBS's files as it found them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "door/listing_fixture.h"
#include "door_texts.h"
#include "platform/files_wrapper.h"
#include "support/door_run.h"

namespace tovran::testing {
namespace {

TEST(IoStop, RequiredFilesEndTheRun) {
  struct Case {
    const char* name;
    std::function<void(DoorRun&)> spoil;  // after the files are written
    int exitCode;
    std::string named;  // the file the error line names
  };
  const Case cases[] = {
      {"missing tovran.cfg", [](DoorRun& r) { std::filesystem::remove(r.dir / "tovran.cfg"); }, 2,
       "tovran.cfg"},
      {"missing drop file", [](DoorRun& r) { std::filesystem::remove(r.dir / "DORINFO1.DEF"); }, 2,
       "DORINFO1.DEF"},
      {"missing renegade.dat",
       [](DoorRun& r) { std::filesystem::remove(r.HostPath("RG\\renegade.dat")); }, 2,
       "RG\\renegade.dat"},
      {"renegade.dat shorter than one record",
       [](DoorRun& r) {
         std::string path = r.HostPath("RG\\renegade.dat");
         WriteFileBytes(path, ReadFileBytes(path).substr(0, 9470));
       },
       100, "RG\\renegade.dat"},
      {"missing users.dat",
       [](DoorRun& r) { std::filesystem::remove(r.HostPath("RG\\DATA\\users.dat")); }, 2,
       "RG\\DATA\\users.dat"},
      {"caller not in users.dat",
       [](DoorRun& r) {
         r.fixture.bbs.users[0].userName = "JOHN SMYTHE";
         WriteFixtureSet(r.fixture, r.dir.path());
       },
       100, "RG\\DATA\\users.dat"},
      {"user name stored in mixed case never matches",
       [](DoorRun& r) {
         r.fixture.bbs.users[0].userName = "John Smith";
         WriteFixtureSet(r.fixture, r.dir.path());
       },
       100, "RG\\DATA\\users.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    run.CallerTypes("Q", 2000);
    run.WriteFiles();
    c.spoil(run);
    EXPECT_EQ(run.Run(), c.exitCode);
    // Nothing reaches the caller: no menu, no colour reset.
    EXPECT_EQ(run.Sent(), "");
    bool named = false;
    for (const auto& w : run.screen.writes) {
      named = named || (w.text.find("Runtime error " + std::to_string(c.exitCode)) == 0 &&
                        w.text.find(c.named) != std::string::npos);
    }
    EXPECT_TRUE(named) << "no error line naming " << c.named;
  }
}

TEST(IoStop, DataDirectoryIsJoinedWithoutSeparator) {
  DoorRun run;
  run.fixture.bbs.dataDirectory = "RG\\DATA";
  EXPECT_EQ(run.Run(), 2);
  EXPECT_GE(run.screen.CountWrites("Runtime error 2 (file not found): RG\\DATAusers.dat"), 1);
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFileBytes(entry.path());
  }
  return files;
}

TEST(IoStop, ARunLeavesTheBbsFilesAsTheyWere) {
  DoorRun run;
  run.fixture.config.archivers = {"Z,ZIP,zip -q", "A,ARJ,arj a"};
  FixtureArea area;
  area.name = "General";
  area.fileName = "GENERAL";
  area.files = std::vector<FixtureFile>{{"FOO.ZIP", "A file"}};
  area.scanFlags = std::string("\x01\x01", 2);
  run.fixture.bbs.areas.push_back(area);
  run.fixture.bbs.extended.push_back({{"one", "two", "", ""}});
  run.WriteFiles();
  auto before = Snapshot(run.dir.path());
  // Through every prompt of two passes to the archiver menu, then back to the BBS.
  run.CallerTypes(
      "M0615\b\b\b"
      "61592SQ",
      2000);
  run.CallerTypes("MSAQ", 4000);
  run.CallerTypes("Q", 6000);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(Snapshot(run.dir.path()), before);
  EXPECT_EQ(run.fake.files.OpenCount(), 0u);
}

// The image lost while the archiver ran ends the program on the spot with the child runner's
// exit code; the door's exit actions (the serial driver's release of the port among them)
// do not run with the blanked records. The swap file is deleted all the same.
TEST(IoStop, LostImageEndsWithoutTheExitActions) {
  struct Case {
    const char* name;
    int failResizeCall;  // -1: every resize works
    int exitCode;
    bool released;
  };
  const Case cases[] = {
      {"memory block not grown back", 1, 255, false},
      {"the image comes back", -1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    FixtureArea area;
    area.name = "General";
    area.fileName = "GENERAL";
    area.files = std::vector<FixtureFile>{{"FOO.ZIP", "A file"}};
    run.fixture.bbs.areas.push_back(area);
    run.fake.exec.failResizeCall = c.failResizeCall;
    run.fake.exec.archivers.insert("zip");
    // Make Filelist, all files, all areas; the one archiver runs without asking. With the image
    // back, the transfer follows and Q at its prompt quits to the BBS.
    run.CallerTypes("MAA", 2000);
    run.CallerTypes("Q", 30000);
    EXPECT_EQ(run.Run(), c.exitCode);
    ASSERT_FALSE(run.fake.exec.calls.empty());
    bool released = false;
    for (const std::string& call : run.fake.fossil.calls)
      released = released || call == "release 0";
    EXPECT_EQ(released, c.released);
    EXPECT_FALSE(FileExists(run.dir / "SWAP.$$$"));
  }
}

// Fails the reads of one file after its first block, as a failing disk would.
class FailingAfterFirstBlock : public FilesWrapper {
 public:
  FailingAfterFirstBlock(Files& inner, std::string name)
      : FilesWrapper(inner), name_(std::move(name)) {}
  DosError Open(std::string_view path, OpenAccess access, FileHandle& handle) override {
    DosError err = FilesWrapper::Open(path, access, handle);
    if (err == kDosOk && path == name_) {
      watched_ = handle;
      reads_ = 0;
    }
    return err;
  }
  DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override {
    if (handle == watched_ && ++reads_ > 1) {
      got = 0;
      return kDosReadPastEnd;
    }
    return FilesWrapper::Read(handle, buffer, count, got);
  }

 private:
  std::string name_;
  FileHandle watched_ = kNoFile;
  int reads_ = 0;
};

// Text files are read a block at a time: a read that fails past the first block is still a
// failed step of the drop file or the configuration, the I/O stop.
TEST(IoStop, AReadFailingPartWayThroughATextFile) {
  for (const char* name : {"DORINFO1.DEF", "tovran.cfg"}) {
    SCOPED_TRACE(name);
    DoorRun run;
    run.CallerTypes("Q", 2000);
    run.WriteFiles();
    // A first line long enough that the rest of the file lies beyond the first block.
    std::string path = run.dir / name;
    WriteFileBytes(path, std::string(5000, ' ') + "\r\n" + ReadFileBytes(path));
    FailingAfterFirstBlock failing(run.fake.files, name);
    run.fake.Services().files = &failing;
    EXPECT_EQ(run.Run(), DosNumber(kDosReadPastEnd));
    EXPECT_EQ(run.Sent(), "");
    EXPECT_GE(run.screen.CountWrites("Runtime error 100 (disk read error): " + std::string(name)),
              1);
  }
}

}  // namespace
}  // namespace tovran::testing
