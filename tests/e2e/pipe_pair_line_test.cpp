// The built door on two pipes, as socat EXEC: or an inetd-style launcher runs it: the caller's
// bytes come on its standard input and go out on its standard output (TOVRAN_COM1=stdio). The
// real rz takes the archive through the door's relay, and the input's end is the hang-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "door/door_texts.h"
#include "support/caller_line.h"
#include "support/tools_on_path.h"

namespace tovran::testing {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

const std::string kArchive = "NEWFILES.RAW";

// Which of the door's two drivers carries the line.
enum class Driver { kFossil, kUart };

// The caller's ends of the two pipes, and the door started on the other ends.
class PipeCall {
 public:
  PipeCall(long archiveSize, Driver driver) {
    PutToolsOnPath();
    fixture.config.archivers = {"R,RAW,rawpack -s " + std::to_string(archiveSize)};
    fixture.config.protocols = {"Z,Zmodem,sz %F"};
    WriteFixtureSet(fixture, dir.path());
    std::map<std::string, std::string> settings = DriveSettings(fixture, dir.path());
    settings[driver == Driver::kFossil ? "TOVRAN_COM1" : "TOVRAN_UART1"] = "stdio";
    int toDoor[2];
    int fromDoor[2];
    if (::pipe2(toDoor, O_CLOEXEC) != 0 || ::pipe2(fromDoor, O_CLOEXEC) != 0)
      throw std::runtime_error("no pipes");
    door = std::make_unique<DoorProcess>(TOVRAN_BINARY, dir.path(), settings,
                                         std::vector<std::string>{}, toDoor[0], fromDoor[1]);
    // The caller keeps his own ends only, so that closing them is seen at the door.
    ::close(toDoor[0]);
    ::close(fromDoor[1]);
    keys_ = toDoor[1];
    screens_ = fromDoor[0];
  }
  ~PipeCall() {
    if (keys_ >= 0) ::close(keys_);
    ::close(screens_);
  }
  PipeCall(const PipeCall&) = delete;

  // Reads a byte at a time until the text has come, so that nothing after it is taken from
  // whoever reads the pipe next (rz); everything read is returned.
  std::string ReadUntil(std::string_view text, int deadlineMs = 10'000) {
    const auto deadline = SteadyClock::now() + milliseconds(deadlineMs);
    std::string got;
    while (got.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now()).count();
      pollfd p{screens_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char c = 0;
      if (::read(screens_, &c, 1) != 1) break;
      got.push_back(c);
    }
    return got;
  }
  bool Saw(std::string_view text) { return ReadUntil(text).find(text) != std::string::npos; }
  void Type(std::string_view keys) {
    [[maybe_unused]] ssize_t n = ::write(keys_, keys.data(), keys.size());
  }
  // The caller goes: the door's input comes to its end.
  void CloseInput() {
    ::close(keys_);
    keys_ = -1;
  }
  // The real rz on the two pipes, receiving into received; its exit code (-1 when it had to
  // be killed at the deadline).
  int ReceiveWithRz(int deadlineMs = 60'000) {
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(received.path().c_str()) != 0) ::_exit(126);
      ::dup2(screens_, 0);
      ::dup2(keys_, 1);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execlp("rz", "rz", "-q", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = SteadyClock::now() + milliseconds(deadlineMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (SteadyClock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      ::usleep(10'000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool PassFilesLeft() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().rfind("NEWFILES", 0) == 0) return true;
    }
    return false;
  }
  // Make, All files, All areas: the one archiver and the one protocol are taken at once.
  ::testing::AssertionResult AnswerUpToTheSend() {
    if (!Saw("uit to BBS :")) return ::testing::AssertionFailure() << "no first menu";
    Type("M");
    if (!Saw(AnsiDatePrompt())) return ::testing::AssertionFailure() << "no date prompt";
    Type("A");
    if (!Saw(AnsiAreaPrompt())) return ::testing::AssertionFailure() << "no area prompt";
    Type("A");
    std::string announced = ReadUntil(" ready to Send ", 30'000);
    announced += ReadUntil("...\r\n\r\n\r\n");
    if (announced.find("Zmodem" + kSlot2 + " ready to Send " + kSlot3 + kArchive) ==
        std::string::npos)
      return ::testing::AssertionFailure() << "no send announced: " << announced;
    return ::testing::AssertionSuccess();
  }

  TempDir dir;
  TempDir received;
  FixtureSet fixture = CallerFixture();
  std::unique_ptr<DoorProcess> door;

 private:
  int keys_ = -1;
  int screens_ = -1;
};

class PipePairLine : public ::testing::TestWithParam<Driver> {};

TEST_P(PipePairLine, RzReceivesTheArchiveByteForByte) {
  PipeCall call(200'000, GetParam());
  ASSERT_TRUE(call.AnswerUpToTheSend()) << call.door->Log();
  const std::string archive = ReadFileBytes(call.dir / kArchive);
  ASSERT_EQ(archive.size(), 200'000u);
  EXPECT_EQ(call.ReceiveWithRz(), 0) << call.door->Log();
  std::string got;
  for (const auto& entry : std::filesystem::directory_iterator(call.received.path()))
    got = ReadFileBytes(entry.path().string());
  EXPECT_EQ(got.size(), archive.size());
  EXPECT_TRUE(got == archive) << "the received archive differs from the door's";

  EXPECT_TRUE(call.Saw("Zmodem" + kSlot2 + " Transfer was Successful...")) << call.door->Log();
  // The UART driver's emptying of the line right after the prompt throws away what its
  // transmit ring still holds of it, as on any line it drives.
  if (GetParam() == Driver::kFossil) {
    EXPECT_TRUE(call.Saw("uit to BBS :"));
  }
  // A key typed right after the prompt may be emptied from the line with its input: typed
  // again until the door is gone.
  std::optional<int> code;
  for (int i = 0; i < 20 && !code; ++i) {
    call.Type("Q");
    code = call.door->WaitForExit(500);
  }
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(call.PassFilesLeft());
}

TEST_P(PipePairLine, TheInputsEndIsTheCarrierLost) {
  struct Case {
    const char* name;
    bool inTheTransfer;
  };
  for (const Case c : {Case{"at the first menu", false}, Case{"while sz waits", true}}) {
    SCOPED_TRACE(c.name);
    PipeCall call(20'000, GetParam());
    if (c.inTheTransfer) {
      ASSERT_TRUE(call.AnswerUpToTheSend()) << call.door->Log();
    } else {
      ASSERT_TRUE(call.Saw("uit to BBS :")) << call.door->Log();
    }
    call.CloseInput();
    // Well inside the minute of the prompt, and of sz's own waits.
    const std::optional<int> code = call.door->WaitForExit(8'000);
    ASSERT_TRUE(code.has_value()) << call.door->Log();
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(call.PassFilesLeft());
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, PipePairLine, ::testing::Values(Driver::kFossil, Driver::kUart),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                           return info.param == Driver::kFossil ? "FOSSIL" : "UART";
                         });

}  // namespace
}  // namespace tovran::testing
