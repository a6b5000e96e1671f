// The call supervision over whole runs: one minute per prompt, carrier loss, and what the
// close down leaves behind.
#include <gtest/gtest.h>

#include "run/door_files.h"
#include "door_texts.h"
#include "support/door_run.h"
#include "terminal/keys.h"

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

}  // namespace
}  // namespace tovran::testing
