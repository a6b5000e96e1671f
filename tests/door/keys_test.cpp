// The call supervision over whole runs: one minute per prompt, carrier loss, and what the
// close down leaves behind.
#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/listing_fixture.h"
#include "door_texts.h"
#include "platform/files_wrapper.h"
#include "run/door_files.h"
#include "support/door_run.h"
#include "support/serial_rig.h"

namespace tovran::testing {
namespace {

std::int64_t At(int hour, int minute, int second) {
  return ((hour * 60 + minute) * 60 + second) * 1000LL;
}

TEST(Supervision, OneMinuteWithoutAnAcceptableKey) {
  struct Case {
    const char* name;
    int hour, minute, second;  // the clock when the run starts
    std::string keys;          // the caller's keys, each at its delay in seconds
    std::vector<int> delays;
    std::int64_t endsAt;
  };
  const Case cases[] = {
      {"reference 10:30:15", 10, 30, 15, "", {}, At(10, 31, 15)},
      {"reference 10:59:20", 10, 59, 20, "", {}, At(11, 0, 20)},
      {"rejected keys do not restart the minute", 10, 30, 15, "X2Z", {20, 45, 59}, At(10, 31, 15)},
      {"an accepted key starts the next prompt's minute", 10, 30, 15, "M", {50}, At(10, 32, 5)},
      {"every digit of a typed date starts a minute",
       10,
       30,
       15,
       "M06",
       {10, 50, 100},
       At(10, 32, 55)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    run.fake.clock.Set(c.hour, c.minute, c.second);
    for (std::size_t i = 0; i < c.keys.size(); ++i)
      run.CallerTypes(c.keys.substr(i, 1), c.delays[i] * 1000LL);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.fake.clock.nowMs, c.endsAt);
    // Nothing is sent at the close down, not even the colour reset.
    std::string sent = run.Sent();
    EXPECT_EQ(sent.find("Quit to BBS"), std::string::npos);
    EXPECT_EQ(sent.find("\x1b[0;37m\r\n"), std::string::npos);
  }
}

TEST(Supervision, CarrierLossEndsARemoteCallButNotALocalOne) {
  DoorRun remote;
  remote.fake.fossil.dropCarrierAtMs = remote.fake.clock.nowMs + 5000;
  EXPECT_EQ(remote.Run(), 0);
  EXPECT_EQ(remote.fake.clock.nowMs, At(10, 0, 5));

  DoorRun local;
  local.fixture.drop.portLine = "LOCAL";
  local.fake.fossil.dropCarrierAtMs = local.fake.clock.nowMs + 5000;
  EXPECT_EQ(local.Run(), 0);
  EXPECT_EQ(local.fake.clock.nowMs, At(10, 1, 0));
}

TEST(Supervision, CloseDownDeletesTheListingAndTheArchive) {
  DoorOnFake d;
  WriteFileBytes(d.dir / "NEWFILES.TXT", "listing");
  WriteFileBytes(d.dir / "NEWFILES.ZIP", "archive");
  WriteFileBytes(d.dir / "NEWFILES.ARJ", "another archiver's");
  d.door.config.ListingPath = "NEWFILES.TXT";
  d.door.config.ArchiveBase = "NEWFILES";
  d.door.config.ArchiverCount = 2;
  d.door.config.Archivers[1].Extension = "ARJ";
  d.door.config.Archivers[2].Extension = "ZIP";
  d.door.state.ArchiverChoice = 2;
  RestartKeyTimer(d.door);
  try {
    ReadHotKey(d.door);
    ADD_FAILURE() << "no key came, yet ReadHotKey returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_FALSE(FileExists(d.dir / "NEWFILES.TXT"));
  EXPECT_FALSE(FileExists(d.dir / "NEWFILES.ZIP"));
  EXPECT_TRUE(FileExists(d.dir / "NEWFILES.ARJ"));
}

TEST(Supervision, TimeOutAtAPromptDeletesAListingLeftBehind) {
  DoorRun run;
  run.WriteFiles();
  WriteFileBytes(run.dir / "NEWFILES.TXT", "an earlier listing");
  EXPECT_EQ(run.Run(), 0);
  EXPECT_FALSE(FileExists(run.dir / "NEWFILES.TXT"));
}

// A line that never stops sending: every purge finds more behind it.
class FloodingFossil : public FakeFossil {
 public:
  using FakeFossil::FakeFossil;
  std::uint16_t Status(std::uint8_t port) override {
    return static_cast<std::uint16_t>(FakeFossil::Status(port) | kFossilInputReady);
  }
  std::uint8_t Receive(std::uint8_t) override { return 'x'; }
  std::uint16_t Peek(std::uint8_t) override { return 'x'; }
  void PurgeInput(std::uint8_t port) override {
    ++purges;
    FakeFossil::PurgeInput(port);
  }
  int purges = 0;
};

// Clearing a flooding line takes what is there in a few rounds and stops; a request to stop
// ends it at once, and the run ends at the next check.
TEST(Supervision, ClearingAFloodingLineEnds) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop requested" : "flood only");
    TempDir dir;
    FakePlatform fake(dir.path());
    FloodingFossil flood(fake.clock);
    fake.Services().fossil = &flood;
    Door door(fake.Services());
    ComStartup(door.serial, fake.Services());
    fake.process.stopRequested = stop;
    door.state.ComPort = 1;
    OpenCallerLine(door);  // clears the line
    EXPECT_GE(flood.purges, 1);
    EXPECT_LE(flood.purges, stop ? 1 : 8);
    flood.purges = 0;
    ClearLine(door);
    EXPECT_LE(flood.purges, stop ? 1 : 8);
    door.state.Remote = true;
    if (stop) {
      EXPECT_THROW(ReadHotKey(door), ProgramEnd);
    } else {
      // The flood's bytes are keys like any other.
      ReadHotKey(door);
      EXPECT_EQ(door.state.LastKey, 'X');
    }
  }
}

// Opens of the BBS's files, and what a test does when one of them is opened.
class WatchedFiles : public FilesWrapper {
 public:
  using FilesWrapper::FilesWrapper;
  DosError Open(std::string_view path, OpenAccess access, FileHandle& handle) override {
    opened.emplace_back(path);
    if (onOpen) onOpen(path);
    return FilesWrapper::Open(path, access, handle);
  }
  std::vector<std::string> opened;
  std::function<void(std::string_view)> onOpen;
};

// A caller who hangs up while the scan runs, sending nothing more, ends the run at once: no
// further area is read, nothing is left behind.
TEST(Supervision, HangingUpMidScanEndsTheRunAtOnce) {
  DoorRun run;
  FixtureArea first{"First Area", "FIRST"};
  first.files = std::vector<FixtureFile>{{"ONE.ZIP", "One", 1, 8}};
  first.scanFlags = std::string("\x01", 1);
  FixtureArea second{"Second Area", "SECOND"};
  second.files = std::vector<FixtureFile>{{"TWO.ZIP", "Two", 1, 8}};
  second.scanFlags = std::string("\x01", 1);
  FixtureArea third{"Third Area", "THIRD"};
  third.files = std::vector<FixtureFile>{{"THREE.ZIP", "Three", 1, 8}};
  third.scanFlags = std::string("\x01", 1);
  run.fixture.bbs.areas = {first, second, third};
  WatchedFiles watched(run.fake.files);
  watched.onOpen = [&](std::string_view path) {
    if (path.find("SECOND.DIR") != std::string_view::npos) run.fake.fossil.carrier = false;
  };
  run.fake.Services().files = &watched;
  run.CallerTypes("MAA", 2000);
  EXPECT_EQ(run.Run(), 0);
  for (const std::string& path : watched.opened)
    EXPECT_EQ(path.find("THIRD"), std::string::npos) << path;
  EXPECT_TRUE(run.fake.exec.calls.empty());
  EXPECT_FALSE(FileExists(run.dir / "NEWFILES.TXT"));
  EXPECT_FALSE(FileExists(run.dir / "NEWFILES.ZIP"));
}

// A caller who hangs up while the archive is made gets no protocol started on the dead line.
TEST(Supervision, NoProtocolOnALineWithoutCarrier) {
  DoorRun run;
  FixtureArea area{"General", "GENERAL"};
  area.files = std::vector<FixtureFile>{{"ONE.ZIP", "One", 1, 8}};
  area.scanFlags = std::string("\x01", 1);
  run.fixture.bbs.areas = {area};
  run.fake.exec.archivers = {"zip"};
  run.fake.exec.whileRunning = [&](const ExecCall&) { run.fake.fossil.carrier = false; };
  run.CallerTypes("MAA", 2000);
  EXPECT_EQ(run.Run(), 0);
  ASSERT_EQ(run.fake.exec.calls.size(), 1u);
  EXPECT_EQ(run.fake.exec.calls[0].program.substr(0, 3), "zip");
  EXPECT_FALSE(FileExists(run.dir / "NEWFILES.TXT"));
  EXPECT_FALSE(FileExists(run.dir / "NEWFILES.ZIP"));
}

// Clearing the line after a prompt takes what the caller sent, not what the door just wrote:
// the door's own UART driver discards its transmit ring when purging, so the end of the prompt
// is let go first, as the FOSSIL's purge does by itself.
TEST(ClearLine, LetsTheDoorsLastOutputReachTheCallerOnTheUart) {
  UartRig rig;
  struct BusIdle : IdleWait {
    explicit BusIdle(EmulatedPcBus& b) : bus(b) {}
    void Wait(int maxMilliseconds) override { bus.Halt(maxMilliseconds); }
    EmulatedPcBus& bus;
  } idle(rig.bus);
  rig.platform.idle = &idle;
  Door door(rig.platform);
  ComStartup(door.serial, rig.platform);
  std::uint16_t result = 0xFFFF;
  ComOpen(door.serial, 1, result, true);
  ASSERT_EQ(result, kComOpened);
  ComSetBaud(door.serial, 2400);
  rig.line->CallerTypes("zz");
  rig.Run(2 * ByteNanos(48));
  const std::string prompt = "]uit to BBS :";  // fits the 16-byte ring
  ComWriteText(door.serial, prompt);
  ClearLine(door);
  rig.Run(40 * ByteNanos(48));
  EXPECT_EQ(rig.line->fromDoor, prompt);
  EXPECT_TRUE(ComInputEmpty(door.serial));
  ComClose(door.serial);
}

}  // namespace
}  // namespace tovran::testing
