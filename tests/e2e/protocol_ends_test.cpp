// The ends of a protocol program on every kind of line the door takes (a telnet socket, a raw
// socket, a pseudo-terminal handed over as a descriptor, a device opened by its path, the
// door's own controlling terminal on its standard streams): a
// caller's hang-up reaches the program at once, nothing the program started outlives it, and
// a stop request is not held up by output that a caller who reads nothing will never take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "door/door_texts.h"
#include "support/caller_line.h"
#include "support/processes.h"
#include "support/telnet_client.h"
#include "support/tools_on_path.h"

namespace tovran::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

enum class Kind { kTelnet, kRawSocket, kPtyDescriptor, kDevicePath, kControllingTerminal };

std::string Name(Kind kind) {
  switch (kind) {
    case Kind::kTelnet:
      return "TelnetSocket";
    case Kind::kRawSocket:
      return "RawSocket";
    case Kind::kPtyDescriptor:
      return "PseudoTerminal";
    case Kind::kDevicePath:
      return "Device";
    case Kind::kControllingTerminal:
      return "ControllingTerminal";
  }
  return "?";
}

// The caller's end of one kind of line, and the door's setting for its own end.
class CallerEnd {
 public:
  explicit CallerEnd(Kind kind) : kind_(kind) {
    if (kind == Kind::kTelnet) {
      client_ = std::make_unique<TelnetClient>(tcp_.client);
      // The client negotiates as it connects, before the door has even started.
      client_->SendRaw(ClientTelnetRequests());
    }
    if (kind == Kind::kPtyDescriptor || kind == Kind::kControllingTerminal) {
      slave_ = ::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY);  // inherited by the door
      if (slave_ < 0) throw std::runtime_error("cannot open the pseudo-terminal's slave");
    }
  }
  ~CallerEnd() {
    if (slave_ >= 0) ::close(slave_);
  }
  CallerEnd(const CallerEnd&) = delete;

  std::string Setting() const {
    switch (kind_) {
      case Kind::kTelnet:
        return "fd:" + std::to_string(tcp_.server) + ",telnet";
      case Kind::kRawSocket:
        return "fd:" + std::to_string(tcp_.server);
      case Kind::kPtyDescriptor:
        return "fd:" + std::to_string(slave_);
      case Kind::kDevicePath:
        return pty_.slavePath();
      case Kind::kControllingTerminal:
        return "fd:0";
    }
    return "";
  }
  // The descriptor the door gets as its standard input and output (and its controlling
  // terminal), -1 for none.
  int StandardStreams() const { return kind_ == Kind::kControllingTerminal ? slave_ : -1; }
  // The sockets hold little on either side, as on a slow connection.
  void ShrinkSocketBuffers() {
    const int size = 4096;
    ::setsockopt(tcp_.client, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(tcp_.server, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  }
  // Once the door has its copy, the test keeps only the caller's end.
  void DoorStarted() {
    tcp_.CloseServerEnd();
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }

  std::string ReadUntil(std::string_view text, int deadlineMs = 10'000) {
    if (kind_ == Kind::kTelnet) return client_->ReadUntil(text, deadlineMs);
    if (kind_ != Kind::kRawSocket) return pty_.ReadUntil(text, deadlineMs);
    const auto deadline = Clock::now() + milliseconds(deadlineMs);
    while (raw_.find(text) == std::string::npos && tcp_.client >= 0) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      pollfd p{tcp_.client, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buffer[4096];
      ssize_t n = ::read(tcp_.client, buffer, sizeof buffer);
      if (n <= 0) break;
      raw_.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t at = raw_.find(text);
    std::size_t end = at == std::string::npos ? raw_.size() : at + text.size();
    std::string got = raw_.substr(0, end);
    raw_.erase(0, end);
    return got;
  }
  void Type(std::string_view keys) {
    if (kind_ == Kind::kTelnet) {
      client_->Send(keys);
    } else if (kind_ == Kind::kRawSocket) {
      [[maybe_unused]] ssize_t n = ::write(tcp_.client, keys.data(), keys.size());
    } else {
      pty_.Type(keys);
    }
  }
  // The caller's rz receives in received until about the given count of bytes has come (or
  // a while has passed), and is then killed: the caller drops the call in the middle. The
  // answer is how much had come by then.
  std::size_t ReceiveAndDrop(const std::string& received, std::size_t count) {
    if (kind_ == Kind::kTelnet) {
      client_->RunProgram({"rz", "-q"}, received, count);
      return client_->relayedToProgram();
    }
    const int line = kind_ == Kind::kRawSocket ? tcp_.client : pty_.master();
    pid_t pid = ::fork();
    if (pid == 0) {
      ::fcntl(line, F_SETFL, ::fcntl(line, F_GETFL) & ~O_NONBLOCK);
      if (::chdir(received.c_str()) != 0) ::_exit(126);
      ::dup2(line, 0);
      ::dup2(line, 1);
      ::execlp("rz", "rz", "-q", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // A 3 MB archive takes a good while longer than this on any line.
    std::size_t got = 0;
    for (int i = 0; i < 200 && got < count; ++i) {
      ::usleep(10'000);
      std::error_code ec;
      got = 0;
      for (const auto& entry : std::filesystem::directory_iterator(received, ec)) {
        got += static_cast<std::size_t>(entry.file_size(ec));
      }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return got;
  }
  void HangUp() {
    if (kind_ == Kind::kTelnet) {
      client_->Close();
    } else if (kind_ == Kind::kRawSocket) {
      ::close(tcp_.client);
      tcp_.client = -1;
    } else {
      pty_.HangUp();
    }
  }

 private:
  Kind kind_;
  LoopbackConnection tcp_;
  std::unique_ptr<TelnetClient> client_;
  PtyPair pty_;
  int slave_ = -1;
  std::string raw_;
};

// A BBS whose only protocol is a wrapper script of the test's; the door started on the line.
struct Call {
  Call(Kind kind, const std::string& wrapper, bool slowConnection = false,
       const std::string& archiver = "")
      : caller(kind) {
    if (slowConnection) caller.ShrinkSocketBuffers();
    fixture.config.protocols = {"W,Wrapper,./wrapper %F"};
    if (!archiver.empty()) fixture.config.archivers = {archiver};
    WriteFixtureSet(fixture, dir.path());
    WriteFileBytes(dir / "wrapper", wrapper);
    std::filesystem::permissions(dir / "wrapper", std::filesystem::perms::owner_all);
    std::map<std::string, std::string> settings = DriveSettings(fixture, dir.path());
    settings["TOVRAN_COM1"] = caller.Setting();
    door = std::make_unique<DoorProcess>(TOVRAN_BINARY, dir.path(), settings,
                                         std::vector<std::string>{}, caller.StandardStreams());
    caller.DoorStarted();
  }

  // Make, All files, All areas; the only protocol then runs at once.
  void AnswerUpToTheTransfer() {
    ASSERT_NE(caller.ReadUntil("uit to BBS :").find("uit to BBS :"), std::string::npos)
        << door->Log();
    caller.Type("M");
    ASSERT_NE(caller.ReadUntil(AnsiDatePrompt()).find(AnsiDatePrompt()), std::string::npos);
    caller.Type("A");
    ASSERT_NE(caller.ReadUntil(AnsiAreaPrompt()).find(AnsiAreaPrompt()), std::string::npos);
    caller.Type("A");
    ASSERT_NE(caller.ReadUntil(" ready to Send ").find(" ready to Send "), std::string::npos)
        << door->Log();
  }

  // The process the wrapper left behind, once it has said which.
  pid_t Left() {
    for (int i = 0; i < 500; ++i) {
      const std::string report = FileExists(dir / "LEFT") ? ReadFileBytes(dir / "LEFT") : "";
      if (report.rfind("pid=", 0) == 0 && report.back() == '\n')
        return static_cast<pid_t>(std::stol(report.substr(4)));
      ::usleep(10'000);
    }
    return -1;
  }

  bool PassFilesLeft() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().rfind("NEWFILES", 0) == 0) return true;
    }
    return false;
  }

  TempDir dir;
  FixtureSet fixture = CallerFixture();
  CallerEnd caller;
  std::unique_ptr<DoorProcess> door;
};

class ProtocolEnds : public ::testing::TestWithParam<Kind> {};

// A wrapper that starts a helper in the background and ends: the helper is ended with it,
// before the door goes on to its next prompt, and nothing is left once the door has ended.
TEST_P(ProtocolEnds, WhatTheProgramLeftBehindEndsWithIt) {
  Call call(GetParam(), "#!/bin/sh\nsleep 300 &\necho \"pid=$!\" > LEFT\nexit 0\n");
  call.AnswerUpToTheTransfer();
  if (HasFatalFailure()) return;
  const pid_t left = call.Left();
  ASSERT_GT(left, 0) << call.door->Log();
  const std::string result = call.caller.ReadUntil("uit to BBS :");
  ASSERT_NE(result.find("Wrapper" + kSlot2 + " Transfer was Successful..."), std::string::npos)
      << result;
  EXPECT_TRUE(ProcessGone(left)) << "the helper outlived the protocol program";
  // The door empties the line's input right after the prompt: a key typed at once may be lost.
  std::optional<int> code;
  for (int i = 0; i < 20 && !code; ++i) {
    call.caller.Type("Q");
    code = call.door->WaitForExit(500);
  }
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(ProcessGone(left));
  EXPECT_FALSE(call.PassFilesLeft());
}

// The caller hangs up while sz waits for a receiver, with a helper of its wrapper running too:
// the program learns it at once on every kind of line, and the door ends within moments with
// nothing left.
TEST_P(ProtocolEnds, AHangUpReachesTheProgramAtOnce) {
  Call call(GetParam(), "#!/bin/sh\nsleep 300 &\necho \"pid=$!\" > LEFT\nexec sz \"$@\"\n");
  call.AnswerUpToTheTransfer();
  if (HasFatalFailure()) return;
  const pid_t left = call.Left();
  ASSERT_GT(left, 0) << call.door->Log();
  // sz has begun: its first header is on the line.
  ASSERT_NE(call.caller.ReadUntil("B00").find("B00"), std::string::npos) << call.door->Log();
  const auto hungUp = Clock::now();
  call.caller.HangUp();
  std::optional<int> code = call.door->WaitForExit(5'000);
  const auto took = Clock::now() - hungUp;
  ASSERT_TRUE(code.has_value()) << "the door went on after the caller hung up\n"
                                << call.door->Log();
  EXPECT_EQ(*code, 0) << call.door->Log();
  EXPECT_LT(took, milliseconds(1'000)) << call.door->Log();
  EXPECT_TRUE(ProcessGone(left)) << "the helper outlived the call";
  EXPECT_FALSE(call.PassFilesLeft());
}

// The caller drops the call in the middle of a transfer, with sz writing as fast as the line
// takes it: the door ends within moments.
TEST_P(ProtocolEnds, AHangUpInTheMiddleOfATransferEndsItAtOnce) {
  PutToolsOnPath();
  Call call(GetParam(), "#!/bin/sh\nexec sz \"$@\"\n", false, "R,RAW,rawpack -s 3000000");
  call.AnswerUpToTheTransfer();
  if (HasFatalFailure()) return;
  TempDir received;
  // The transfer is under way on the line: sz works on it as it is.
  ASSERT_GE(call.caller.ReceiveAndDrop(received.path(), 300'000), 100'000u) << call.door->Log();
  const auto hungUp = Clock::now();
  call.caller.HangUp();
  std::optional<int> code = call.door->WaitForExit(8'000);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - hungUp);
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_EQ(*code, 0) << call.door->Log();
  EXPECT_LT(took.count(), 1'000) << call.door->Log();
  EXPECT_FALSE(call.PassFilesLeft());
}

INSTANTIATE_TEST_SUITE_P(Lines, ProtocolEnds,
                         ::testing::Values(Kind::kTelnet, Kind::kRawSocket, Kind::kPtyDescriptor,
                                           Kind::kDevicePath, Kind::kControllingTerminal),
                         [](const auto& info) { return Name(info.param); });

// The program has ended but its last output has not reached a caller who reads nothing: a
// stop request ends the door at once instead of waiting out the drain.
TEST(ProtocolEnds, AStopIsNotHeldByTheLastDrain) {
  // More than the door's socket and the caller's can hold, less than the program's own line
  // takes before it must wait: the program ends with its output still on the way.
  Call call(Kind::kTelnet, "#!/bin/sh\nhead -c 150000 /dev/zero\necho \"pid=$$\" > LEFT\n", true);
  call.AnswerUpToTheTransfer();
  if (HasFatalFailure()) return;
  const pid_t program = call.Left();
  ASSERT_GT(program, 0) << call.door->Log();
  // Once the door has reaped the program, the relay is in its drain.
  bool reaped = false;
  for (int i = 0; i < 1000 && !reaped; ++i) {
    reaped = ::kill(program, 0) != 0 && errno == ESRCH;
    if (!reaped) ::usleep(5'000);
  }
  ASSERT_TRUE(reaped) << call.door->Log();
  const auto sent = Clock::now();
  call.door->Signal(SIGTERM);
  std::optional<int> code = call.door->WaitForExit(8'000);
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_LT(Clock::now() - sent, milliseconds(2'000)) << "the stop waited out the drain";
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(call.PassFilesLeft());
}

}  // namespace
}  // namespace tovran::testing
