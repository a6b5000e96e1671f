// The caller's time left as the call's deadline, in whole door runs on the manual clock: the
// warning before the end, the end, a transfer the time cannot hold, one it can, one already
// running, the SysOp's setting that turns it all off, and the status bar's minutes.
#include "terminal/call_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_texts.h"
#include "support/door_run.h"

namespace tovran::testing {
namespace {

const std::string E8 = kSlot2;
const std::string E9 = kSlot3;

std::string Warning(const std::string& minutes) {
  return "\r\n" + E8 + "Only " + minutes + " left for this call...\r\n";
}

std::string FailurePrompt() {
  return kSlot4 + "(" + kSlot5 + "R" + kSlot4 + ")erun TOVRAN, Re[" + kSlot5 + "T" + kSlot4 +
         "]ry Transfer of " + E9 + "NEWFILES.ZIP" + kSlot4 + ", (" + kSlot5 + "Q" + kSlot4 +
         ")uit to BBS :";
}

const std::string kReady =
    "\r\n" + E9 + "Zmodem" + E8 + " ready to Send " + E9 + "NEWFILES.ZIP" + E8 + "...\r\n\r\n\r\n";
const std::string kSucceeded = "\r\n\r\n" + E9 + "Zmodem" + E8 + " Transfer was Successful...\r\n" +
                               "\r\n\r\n" + kSlot4 + "(" + kSlot5 + "R" + kSlot4 +
                               ")erun TOVRAN, [" + kSlot5 + "Q" + kSlot4 + "]uit to BBS :";

std::int64_t Start() {
  return 10 * 3600 * 1000LL;  // the manual clock's 10:00:00
}

// What the caller got after the archive's size line.
std::string AfterCompression(const std::string& sent) {
  std::size_t at = sent.find("File Size of " + E9 + "NEWFILES.ZIP");
  if (at == std::string::npos) return "(no archive size line)";
  at = sent.find("\r\n", at);
  return sent.substr(at + 2);
}

// A caller's run that lists the one area and goes on to the transfer of an archive of 36000
// bytes: 150 seconds at 2400 bits per second.
class TimedRun {
 public:
  explicit TimedRun(const std::string& minutesLeft, const std::string& rate = "2400") {
    FixtureArea area{"General Files", "GENERAL", "", ""};
    area.files = std::vector<FixtureFile>{{"README.TXT", "Read this first", 5, 12, 3450}};
    area.scanFlags = std::string("\x01", 1);
    run.fixture.bbs.areas.push_back(area);
    run.fixture.drop.minutesLeft = minutesLeft;
    run.fixture.drop.rateLine = rate;
    run.fixture.config.protocols = {"Z,Zmodem,sz %F"};
    run.fake.exec.archivers.insert("zip");
    run.fake.exec.whileRunning = [this](const ExecCall& call) {
      if (call.program == "zip ") WriteFileBytes(run.dir / "NEWFILES.ZIP", std::string(36000, 'z'));
      if (call.program == "sz ") run.fake.clock.Advance(transferMs);
    };
    run.CallerTypes("MAA", 2000);
  }
  bool Transferred() const {
    for (const ExecCall& call : run.fake.exec.calls) {
      if (call.program == "sz ") return true;
    }
    return false;
  }

  DoorRun run;
  std::int64_t transferMs = 1000;
};

// Row 24's columns 61 to 79, where the minutes left stand.
std::string TimeField(const CellScreen& screen) {
  std::string field;
  for (int column = 61; column <= 79; ++column)
    field.push_back(static_cast<char>(screen.At(column, 24).ch));
  return field;
}

TEST(CallTime, WarnedTwoMinutesBeforeTheEndAndClosedDownAtIt) {
  // DOOR.SYS's 170 seconds: the warning at 50 s, the end at 170 s. The caller keeps each
  // prompt's minute going: the menu at 55 s, then a digit of the date at 110 s and 160 s.
  DoorRun run;
  run.fixture.config.dropFilePath = "DOOR.SYS";
  run.fixture.drop.secondsLeft = "170";
  run.fixture.drop.minutesLeft = "3";
  run.CallerTypes("M", 55'000);
  run.CallerTypes("0", 110'000);
  run.CallerTypes("6", 160'000);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.fake.clock.nowMs, Start() + 170'000);
  const std::string& sent = run.Sent();
  // Told once, at the main menu before the M came; nothing is sent at the end.
  const std::string menuThenWarning = AnsiMainPrompt() + Warning("2 minutes") + Echo("M");
  EXPECT_NE(sent.find(menuThenWarning), std::string::npos) << sent;
  EXPECT_EQ(sent.find("Only", sent.find("Only") + 1), std::string::npos);
  EXPECT_EQ(sent.substr(sent.size() - 2), "6/");
  // The bar counts the minutes begun down: 3 at the start, 2 from 50 s, 1 from 110 s.
  std::vector<std::string> shown;
  for (const CellScreen& screen : run.screen.presented) {
    std::string field = TimeField(screen);
    if (shown.empty() || shown.back() != field) shown.push_back(field);
  }
  shown.resize(3);
  EXPECT_EQ(shown, (std::vector<std::string>{"       Time left=3m", "       Time left=2m",
                                             "       Time left=1m"}));
}

TEST(CallTime, ALimitBelowTheWarningsIsToldAtOnce) {
  // DOOR.SYS's 45 seconds: the warning at the first prompt, and the end before the prompt's
  // own minute is up.
  DoorRun run;
  run.fixture.config.dropFilePath = "DOOR.SYS";
  run.fixture.drop.secondsLeft = "45";
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.fake.clock.nowMs, Start() + 45'000);
  const std::string& sent = run.Sent();
  EXPECT_EQ(sent.substr(sent.size() - Warning("1 minute").size()), Warning("1 minute"));
}

TEST(CallTime, ATransferLongerThanTheTimeLeftIsNotStarted) {
  // Two minutes, some seconds of which the listing took: 150 s of transfer do not fit.
  TimedRun t("2");
  t.run.CallerTypes("Q", 30'000);
  EXPECT_EQ(t.run.Run(), 0);
  EXPECT_FALSE(t.Transferred());
  EXPECT_EQ(AfterCompression(t.run.Sent()),
            "\r\n\r\n" + E8 + "Not enough time left: " + E9 + "NEWFILES.ZIP" + E8 +
                " takes about 3 minutes, 1 left...\r\n\r\n" + FailurePrompt() + AnsiQuitToBbs());
  EXPECT_FALSE(FileExists(t.run.dir / "NEWFILES.ZIP"));
}

TEST(CallTime, TransfersThatAreStarted) {
  struct Case {
    const char* name;
    std::string minutesLeft;
    std::string rate;
    bool limitOn;
  };
  const Case cases[] = {
      {"three minutes hold 150 seconds", "3", "2400", true},
      {"no rate, no estimate", "2", "0", true},
      {"a rate above the line's rates counts", "2", "115200", true},
      {"the SysOp's setting off", "2", "2400", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimedRun t(c.minutesLeft, c.rate);
    t.run.fake.Services().callerTimeLimit = c.limitOn;
    t.run.CallerTypes("Q", 30'000);
    EXPECT_EQ(t.run.Run(), 0);
    EXPECT_TRUE(t.Transferred());
    EXPECT_EQ(AfterCompression(t.run.Sent()),
              "\r\n" + kReady + "\r\n" + kSucceeded + AnsiQuitToBbs());
    const bool warned = t.run.Sent().find("Only 2 minutes") != std::string::npos;
    EXPECT_EQ(warned, c.limitOn && c.minutesLeft == "2");
  }
}

TEST(CallTime, ARunningTransferIsNotCutAndTheEndFollowsIt) {
  // No rate: nothing is estimated, and the transfer runs five minutes past the two left.
  TimedRun t("2", "0");
  t.transferMs = 5 * 60'000;
  t.run.CallerTypes("Q", 400'000);
  EXPECT_EQ(t.run.Run(), 0);
  EXPECT_TRUE(t.Transferred());
  // The outcome is told; the close down comes at the first look at the call after it.
  EXPECT_EQ(AfterCompression(t.run.Sent()), "\r\n" + kReady + "\r\n" + kSucceeded);
  EXPECT_FALSE(FileExists(t.run.dir / "NEWFILES.ZIP"));
  EXPECT_FALSE(FileExists(t.run.dir / "NEWFILES.TXT"));
}

TEST(CallTime, TheStatusBarShowsTheMinutesLeftOnlyWhenThereIsALimit) {
  struct Case {
    const char* name;
    std::string minutesLeft;
    bool limitOn;
    std::string field;  // row 24, columns 61 to 79
  };
  const Case cases[] = {
      {"the drop file's 60 minutes", "60", true, "      Time left=60m"},
      {"no time in the drop file", "", true, std::string(19, ' ')},
      {"the setting off", "60", false, std::string(19, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    run.fixture.drop.minutesLeft = c.minutesLeft;
    run.fake.Services().callerTimeLimit = c.limitOn;
    EXPECT_EQ(run.Run(), 0);
    ASSERT_FALSE(run.screen.presented.empty());
    EXPECT_EQ(TimeField(run.screen.presented.front()), c.field);
  }
}

}  // namespace
}  // namespace tovran::testing
