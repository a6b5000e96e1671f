// The built door on a pseudo-terminal, driven by a caller: the first screens byte for byte,
// keys answered, and the ends of the call (the caller hanging up, a stop request), through the
// FOSSIL and through the door's own UART driver.
#include "support/caller_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "door/door_texts.h"
#include "support/caller_walk.h"

namespace tovran::testing {
namespace {

// Which of the door's two drivers carries the line.
enum class Driver { kFossil, kUart };

std::string Name(Driver driver) {
  return driver == Driver::kFossil ? "FOSSIL" : "UART";
}

// A BBS in a temporary folder, the caller's pseudo-terminal, and the door started on it.
struct Call {
  // Two protocols by default, so the door asks which one once the archive is made (a single
  // one is run without asking).
  explicit Call(Driver driver,
                std::vector<std::string> protocols = {"Z,Zmodem,sz %F", "X,Xmodem,sx %F"}) {
    fixture.config.protocols = std::move(protocols);
    WriteFixtureSet(fixture, dir.path());
    std::map<std::string, std::string> settings = DriveSettings(fixture, dir.path());
    settings[driver == Driver::kFossil ? "TOVRAN_COM1" : "TOVRAN_UART1"] = pty.slavePath();
    door = std::make_unique<DoorProcess>(TOVRAN_BINARY, dir.path(), settings);
  }

  // The files of the pass: the listing and the archive, by the configuration's names.
  bool PassFilesLeft() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("NEWFILES", 0) == 0) return true;
    }
    return false;
  }

  // Answers up to the protocol menu: Make, All files, All areas; the only archiver is used.
  // The listing and the archive exist then.
  void AnswerUpToProtocolMenu() {
    std::string scan;
    ASSERT_TRUE(WalkToProtocolMenu(pty, scan)) << door->Log();
    ASSERT_TRUE(PassFilesLeft()) << "the listing and the archive are made before the protocol menu";
  }

  static std::string Opening() { return ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt(); }

  TempDir dir;
  FixtureSet fixture = CallerFixture();
  PtyPair pty;
  std::unique_ptr<DoorProcess> door;
};

// The process of the probe's complete report (its last line is "pid=N"), -1 before.
pid_t ReportPid(const std::string& report) {
  const std::size_t at = report.rfind("pid=");
  if (at == std::string::npos || (at > 0 && report[at - 1] != '\n') ||
      report.find('\n', at) == std::string::npos)
    return -1;
  return static_cast<pid_t>(std::stol(report.substr(at + 4)));
}

// A BBS that is to listen for the door but never answers (its queue is full, so the connect is
// neither taken nor refused): a stop request ends the door's wait for it at once, not after the
// wait's five seconds.
TEST(ConnectBackWait, AStopRequestEndsTheWaitForAPeerThatNeverAnswers) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  // The one connection the queue holds, never accepted.
  int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), size), 0);

  TempDir dir;
  FixtureSet fixture = CallerFixture();
  WriteFixtureSet(fixture, dir.path());
  std::map<std::string, std::string> settings = DriveSettings(fixture, dir.path());
  settings["TOVRAN_COM1"] = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  DoorProcess door(TOVRAN_BINARY, dir.path(), settings);
  // Whether the request comes before the connect or during it, the wait must not outlast it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  door.Signal(SIGTERM);
  std::optional<int> code = door.WaitForExit(10'000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - asked);
  ASSERT_TRUE(code.has_value()) << door.Log();
  EXPECT_LT(took.count(), 2'500) << door.Log();
  ::close(filler);
  ::close(listener);
}

class CallerLine : public ::testing::TestWithParam<Driver> {};

TEST_P(CallerLine, CallerGetsTheScreensAndHangingUpEndsTheDoorCleanly) {
  Call call(GetParam());
  call.AnswerUpToProtocolMenu();
  if (HasFatalFailure()) return;
  call.pty.HangUp();
  std::optional<int> code = call.door->WaitForExit();
  ASSERT_TRUE(code.has_value()) << "the door went on after the caller hung up\n"
                                << call.door->Log();
  EXPECT_EQ(*code, 0) << call.door->Log();
  EXPECT_FALSE(call.PassFilesLeft());
}

TEST_P(CallerLine, HangingUpAtTheFirstMenuEndsTheDoor) {
  Call call(GetParam());
  ASSERT_EQ(call.pty.ReadBytes(Call::Opening().size()), Call::Opening());
  call.pty.HangUp();
  std::optional<int> code = call.door->WaitForExit();
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(call.PassFilesLeft());
}

// Quitting at the first menu: every byte the door sends (the echo, the empty line, the colour
// put back) reaches the caller before the door hands the line back, with either driver: the
// UART's transmit ring is full at the end.
TEST_P(CallerLine, QuittingSendsEveryByteBeforeTheDoorEnds) {
  Call call(GetParam());
  ASSERT_EQ(call.pty.ReadBytes(Call::Opening().size()), Call::Opening());
  call.pty.Type("Q");
  EXPECT_EQ(call.door->WaitForExit(), 0) << call.door->Log();
  EXPECT_EQ(call.pty.ReadBytes(AnsiQuitToBbs().size(), 2'000), AnsiQuitToBbs());
}

TEST_P(CallerLine, StopRequestAtAPromptEndsTheRunAndDeletesThePassFiles) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    Call call(GetParam());
    call.AnswerUpToProtocolMenu();
    if (HasFatalFailure()) return;
    call.door->Signal(signalNumber);
    std::optional<int> code = call.door->WaitForExit();
    ASSERT_TRUE(code.has_value()) << "signal " << signalNumber << "\n" << call.door->Log();
    EXPECT_EQ(*code, 0) << "signal " << signalNumber;
    EXPECT_FALSE(call.PassFilesLeft()) << "signal " << signalNumber;
  }
}

TEST_P(CallerLine, HangupSignalIsCarrierLoss) {
  Call call(GetParam());
  ASSERT_EQ(call.pty.ReadBytes(Call::Opening().size()), Call::Opening());
  call.door->Signal(SIGHUP);
  std::optional<int> code = call.door->WaitForExit();
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_EQ(*code, 0);
}

// The caller hangs up while the protocol program runs (here one that would wait for ever):
// the program is ended as at a hang-up and the door ends the run, with nothing left behind.
TEST_P(CallerLine, HangingUpWhileTheProtocolRunsEndsBoth) {
  const std::string probe = std::string(TOVRAN_BUILD_DIR) + "/child_probe";
  Call call(GetParam(), {"Z,Zmodem,./probe --out P --hang %F"});
  std::filesystem::copy_file(probe, call.dir / "probe");
  ASSERT_EQ(call.pty.ReadBytes(Call::Opening().size()), Call::Opening());
  call.pty.Type("M");
  ASSERT_NE(call.pty.ReadUntil(AnsiDatePrompt()).find(AnsiDatePrompt()), std::string::npos);
  call.pty.Type("A");
  ASSERT_NE(call.pty.ReadUntil(AnsiAreaPrompt()).find(AnsiAreaPrompt()), std::string::npos);
  call.pty.Type("A");
  ASSERT_NE(call.pty.ReadUntil(" ready to Send ").find(" ready to Send "), std::string::npos)
      << call.door->Log();
  pid_t child = -1;
  for (int i = 0; i < 1000 && child < 0; ++i) {
    child = ReportPid(FileExists(call.dir / "P") ? ReadFileBytes(call.dir / "P") : "");
    if (child < 0) ::usleep(10'000);
  }
  ASSERT_GT(child, 0) << "the protocol program did not start\n" << call.door->Log();
  call.pty.HangUp();
  std::optional<int> code = call.door->WaitForExit(5'000);
  ASSERT_TRUE(code.has_value()) << "the door went on after the caller hung up\n"
                                << call.door->Log();
  EXPECT_EQ(*code, 0) << call.door->Log();
  EXPECT_TRUE(::kill(child, 0) != 0 && errno == ESRCH) << "the protocol program still runs";
  EXPECT_FALSE(call.PassFilesLeft());
  EXPECT_FALSE(FileExists(call.dir / "SWAP.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, CallerLine, ::testing::Values(Driver::kFossil, Driver::kUart),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace tovran::testing
