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
#include "terminal/caller_line.h"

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

// A line that sends ESC "[" and then parameter bytes for ever: a key that never ends keeps
// the call watched, and the minute still ends it.
TEST(Supervision, AKeyThatNeverEndsStillTimesOut) {
  class SequenceFlood : public FakeFossil {
   public:
    using FakeFossil::FakeFossil;
    std::uint16_t Status(std::uint8_t port) override {
      return static_cast<std::uint16_t>(FakeFossil::Status(port) | kFossilInputReady);
    }
    std::uint8_t Receive(std::uint8_t) override { return Next(sent_++); }
    std::uint16_t Peek(std::uint8_t) override { return Next(sent_); }

   private:
    static std::uint8_t Next(long i) { return i == 0 ? 0x1B : i == 1 ? '[' : '1'; }
    long sent_ = 0;
  };
  TempDir dir;
  FakePlatform fake(dir.path());
  SequenceFlood flood(fake.clock);
  fake.Services().fossil = &flood;
  Door door(fake.Services());
  ComStartup(door.serial, fake.Services());
  door.state.ComPort = 1;
  door.state.Remote = true;
  std::uint16_t result = 0;
  ComOpen(door.serial, 1, result, true);
  const std::int64_t start = fake.clock.nowMs;
  RestartKeyTimer(door);
  EXPECT_THROW(ReadHotKey(door), ProgramEnd);
  EXPECT_EQ(fake.clock.nowMs - start, 60'000);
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

// The caller's bytes as ReadHotKey takes them: a cursor or function key's sequence is one key
// that is none of the door's, however its bytes are cut, so long as they follow within the
// short wait; an ESC alone is Esc; DEL is Backspace; on a UTF-8 terminal a character is its
// code page 437 byte, or nothing when the PC has none. "!" ends each case.
TEST(CallerKeys, SequencesAndCharactersFromTheLine) {
  struct Piece {
    std::int64_t atMs;
    std::string bytes;
  };
  struct Case {
    const char* name;
    bool utf8;
    std::vector<Piece> pieces;
    std::string keys;  // LastKey of every ReadHotKey up to the "!"
  };
  const Case cases[] = {
      {"Down", false, {{0, "\x1b[B!"}}, "!"},
      {"Up, Right, Left", false, {{0, "\x1b[A\x1b[C\x1b[D!"}}, "!"},
      {"Up in application mode", false, {{0, "\x1bOA!"}}, "!"},
      {"F1 as ESC O P", false, {{0, "\x1bOP!"}}, "!"},
      {"F5", false, {{0, "\x1b[15~!"}}, "!"},
      {"Ctrl-Up", false, {{0, "\x1b[1;5A!"}}, "!"},
      {"Home, Delete, PgDn", false, {{0, "\x1b[H\x1b[3~\x1b[6~!"}}, "!"},
      {"a key between sequences", false, {{0, "\x1b[Bm\x1b[A!"}}, "M!"},
      {"cut after ESC", false, {{0, "\x1b"}, {40, "[B!"}}, "!"},
      {"cut inside the parameters", false, {{0, "\x1b[1"}, {60, ";5"}, {120, "A!"}}, "!"},
      {"the rest too late", false, {{0, "\x1b"}, {300, "[B!"}}, "\x1b[B!"},
      {"ESC alone", false, {{0, "\x1b"}, {300, "!"}}, "\x1b!"},
      {"ESC ESC", false, {{0, "\x1b\x1b!"}}, "\x1b\x1b!"},
      {"ESC and a letter", false, {{0, "\x1bq!"}}, "\x1bQ!"},
      {"ESC [ broken by Enter", false, {{0, "\x1b[\r!"}}, "\r!"},
      {"a long sequence", false, {{0, "\x1b[" + std::string(200, '1') + "A!"}}, "!"},
      {"DEL is Backspace", false, {{0, "\x7f!"}}, "\b!"},
      {"^H is Backspace", false, {{0, "\b!"}}, "\b!"},
      {"code page 437 bytes as they are", false, {{0, "\x82\xDA!"}}, "\x82\xDA!"},
      {"UTF-8 e acute", true, {{0, "\xC3\xA9!"}}, "\x82!"},
      {"UTF-8 a umlaut is not upper-cased", true, {{0, "\xC3\xA4!"}}, "\x84!"},
      {"UTF-8 frame corner", true, {{0, "\xE2\x94\x8C!"}}, "\xDA!"},
      {"UTF-8 no-break space", true, {{0, "\xC2\xA0!"}}, "\xFF!"},
      {"UTF-8 cut in two", true, {{0, "\xE2\x94"}, {50, "\x8C!"}}, "\xDA!"},
      {"the euro sign is not on the PC", true, {{0, "\xE2\x82\xAC!"}}, "!"},
      {"a four-byte character", true, {{0, "\xF0\x9F\x98\x80!"}}, "!"},
      {"a lead byte without its rest", true, {{0, "\xC3!"}}, "!"},
      {"a stray continuation byte", true, {{0, "\x82!"}}, "!"},
      {"an overlong e acute", true, {{0, "\xE0\x83\xA9!"}}, "!"},
      {"ASCII on a UTF-8 terminal", true, {{0, "a\x7f!"}}, "A\b!"},
      {"Down on a UTF-8 terminal", true, {{0, "\x1b[B!"}}, "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorOnFake d;
    d.OpenLine();
    d.door.caller.utf8 = c.utf8;
    for (const Piece& piece : c.pieces) d.fake.fossil.CallerTypes(piece.bytes, piece.atMs);
    RestartKeyTimer(d.door);
    std::string keys;
    for (int i = 0; i < 16 && (keys.empty() || keys.back() != '!'); ++i) {
      ReadHotKey(d.door);
      keys.push_back(d.door.state.LastKey);
    }
    EXPECT_EQ(keys, c.keys);
  }
}

// An ESC with nothing behind it is Esc as soon as the short wait is over, not at the next
// byte; the wait is measured from the last byte of what came.
TEST(CallerKeys, ALoneEscIsEscOnceTheShortWaitIsOver) {
  DoorOnFake d;
  d.OpenLine();
  d.fake.fossil.CallerTypes("\x1b");
  const std::int64_t start = d.fake.clock.nowMs;
  RestartKeyTimer(d.door);
  ReadHotKey(d.door);
  EXPECT_EQ(d.door.state.LastKey, '\x1b');
  EXPECT_GE(d.fake.clock.nowMs - start, kKeySequenceWaitMs);
  EXPECT_LE(d.fake.clock.nowMs - start, kKeySequenceWaitMs + 10);

  // Across midnight the wait is as long.
  d.fake.clock.Set(23, 59, 59, 95);
  d.fake.fossil.CallerTypes("\x1b");
  const std::int64_t beforeMidnight = d.fake.clock.nowMs;
  ReadHotKey(d.door);
  EXPECT_EQ(d.door.state.LastKey, '\x1b');
  EXPECT_GE(d.fake.clock.nowMs - beforeMidnight, kKeySequenceWaitMs);
  EXPECT_LE(d.fake.clock.nowMs - beforeMidnight, kKeySequenceWaitMs + 10);
}

// The keys at the door's prompts as a caller's terminal sends them: a cursor key is no answer
// (it used to be Esc: "Quit to BBS" at the first menu, a new pass elsewhere), and DEL erases
// a typed digit as ^H does.
TEST(CallerKeys, CursorKeysAtThePromptsAreNoAnswer) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // one every two seconds
    std::string expected;           // a piece of what the caller is sent
  };
  const Case cases[] = {
      {"Down at the first menu", {"\x1b[B", "M"}, Echo("Make Filelist\r\n") + AnsiDatePrompt()},
      {"Up at the date prompt", {"M", "\x1b[A", "A"}, Echo("All Files\r\n")},
      {"Right in application mode at the date prompt", {"M", "\x1bOC", "A"}, Echo("All Files\r\n")},
      {"F1 at the area prompt", {"M", "A", "\x1bOP", "A"}, Echo("All Areas\r\n")},
      {"Left while typing the date", {"M", "0", "\x1b[D", "6"}, Echo("0") + Echo("6") + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    for (std::size_t i = 0; i < c.keys.size(); ++i) run.CallerTypes(c.keys[i], 2000 * (i + 1));
    EXPECT_EQ(run.Run(), 0);
    const std::string& sent = run.Sent();
    EXPECT_NE(sent.find(c.expected), std::string::npos);
    EXPECT_EQ(sent.find(Echo("Quit")), std::string::npos);
    // One pass: the first menu was shown once.
    const std::string menu = AnsiMainPrompt();
    EXPECT_EQ(sent.find(menu, sent.find(menu) + 1), std::string::npos);
  }
}

TEST(CallerKeys, DelErasesATypedDigitAsBackspaceDoes) {
  std::string sentWith[2];
  const char* erase[] = {"\x7f", "\b"};
  for (int i = 0; i < 2; ++i) {
    DoorRun run;
    run.CallerTypes("M", 2000);
    for (const char* key : {"0", "6", erase[i], "1"}) run.CallerTypes(key, 1000);
    EXPECT_EQ(run.Run(), 0);
    sentWith[i] = run.Sent();
  }
  EXPECT_EQ(sentWith[0], sentWith[1]);
  // 0 6 and the "/"; the "/" and the 6 erased; 1 in place of the 6.
  const std::string typed = Echo("0") + Echo("6") + "/" + "\b \b\b \b" + Echo("1") + "/";
  EXPECT_NE(sentWith[0].find(typed), std::string::npos);
}

// Left at the protocol menu used to start a new pass and delete the archive just made; it is
// no answer, and the protocol chosen after it runs.
TEST(CallerKeys, LeftAtTheProtocolMenuKeepsTheArchive) {
  DoorRun run;
  FixtureArea area{"General", "GENERAL"};
  area.files = std::vector<FixtureFile>{{"ONE.ZIP", "One", 1, 8}};
  area.scanFlags = std::string("\x01", 1);
  run.fixture.bbs.areas = {area};
  run.fixture.config.protocols = {"Z,Zmodem,sz %F", "X,Xmodem,sx %F"};
  run.fake.exec.archivers = {"zip"};
  run.CallerTypes("MAA", 2000);
  run.CallerTypes("\x1b[D", 10000);
  run.CallerTypes("X", 12000);
  EXPECT_EQ(run.Run(), 0);
  ASSERT_EQ(run.fake.exec.calls.size(), 2u);
  EXPECT_EQ(run.fake.exec.calls[1].program.substr(0, 2), "sx");
}

}  // namespace
}  // namespace tovran::testing
