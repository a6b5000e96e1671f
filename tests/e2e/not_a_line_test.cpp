// Descriptors and devices that are no caller's line, handed to the built door with no local
// console: each is refused at once with what it is, the run ends, and no wait spins (the
// door's own CPU time is read from the system when it has ended).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/file_bytes.h"
#include "support/caller_line.h"

namespace tovran::testing {
namespace {

struct Ended {
  int exitCode = -1;
  double cpuSeconds = 0;   // user and system time of the door
  double wallSeconds = 0;  // from start to end
  std::string said;        // standard output and error
};

// The door run in dir with args, the settings as its whole TOVRAN_ environment, standard input
// /dev/null (no console), and of the other descriptors only keep inherited. A door still
// running after deadline seconds is killed (its exit code is then -1). beforeWait runs once
// the door has started.
Ended RunDoor(const std::string& dir, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& settings, double deadline = 20,
              const std::function<void(pid_t)>& beforeWait = nullptr, int keep = -1) {
  const std::string log = dir + "/door.log";
  std::vector<std::string> env{
      "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""), "HOME=" + dir,
      "LANG=C.UTF-8"};
  for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
  std::vector<std::string> argv{TOVRAN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keep) ::close(fd);
    }
    std::vector<char*> a, e;
    for (std::string& s : argv) a.push_back(s.data());
    for (std::string& s : env) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  Ended ended;
  if (pid < 0) return ended;
  if (beforeWait) beforeWait(pid);
  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t got = ::wait4(pid, &status, WNOHANG, &usage);
    if (got == pid) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(deadline)) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ended.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ended.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ended.said = ReadFileBytes(log);
  return ended;
}

// An open descriptor the test hands over (closed at the end of the case).
struct Held {
  explicit Held(int fd) : fd(fd) {}
  ~Held() {
    if (fd >= 0) ::close(fd);
  }
  Held(const Held&) = delete;
  int fd;
};

int ListeningSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The run a line that cannot be opened ends with on a door without a console: at once, the
// SysOp told why, and the CPU bound holds whatever the descriptor is.
TEST(NotALine, EveryKindIsRefusedAtOnceAndNothingSpins) {
  const struct {
    const char* name;
    std::function<int()> open;  // the descriptor handed over; -1: none (the number is given)
    int number;                 // -H's number when nothing is opened
    const char* setting;        // TOVRAN_COM1 in place of -H, or null
    std::string why;            // FD for the descriptor's number
  } kCases[] = {
      {"datagram socket", [] { return ::socket(AF_INET, SOCK_DGRAM, 0); }, 0, nullptr,
       "descriptor FD is a datagram socket, not a line"},
      {"eventfd", [] { return ::eventfd(0, 0); }, 0, nullptr,
       "descriptor FD is not a terminal, a socket or a pipe, not a line"},
      {"/dev/null", [] { return ::open("/dev/null", O_RDWR); }, 0, nullptr,
       "descriptor FD is a device that is not a terminal, not a line"},
      {"listening socket", ListeningSocket, 0, nullptr,
       "descriptor FD is a listening socket, not a line"},
      {"unconnected socket", [] { return ::socket(AF_INET, SOCK_STREAM, 0); }, 0, nullptr,
       "descriptor FD is a socket connected to nothing, not a line"},
      // Nothing handed over, and a DOOR32.SYS whose handle is 3: the first descriptor the door
      // opens itself (its wake pipe).
      {"the door's own", nullptr, 3, nullptr,
       "descriptor 3 is one of the door's own (its console, its wake pipe, a file), not a line "
       "handed over"},
      {"a device by its path", nullptr, 0, "/dev/null",
       "/dev/null is a device that is not a terminal, not a line"},
      {"a UART's device", nullptr, 0, nullptr, ""},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    FixtureSet set = CallerFixture();
    WriteFixtureSet(set, dir.path());
    Held held(c.open ? c.open() : -1);
    if (c.open) {
      ASSERT_GE(held.fd, 0) << c.name;
    }
    std::map<std::string, std::string> settings = DriveSettings(set, dir.path());
    std::vector<std::string> args;
    std::string fd = std::to_string(c.open ? held.fd : c.number);
    std::string expected;
    if (c.setting) {
      settings["TOVRAN_COM1"] = c.setting;
      expected = "COM1: TOVRAN_COM1=" + std::string(c.setting) + " cannot be opened: " + c.why +
                 "; with no local console either, the run ends";
    } else if (c.why.empty()) {
      // The emulated UART's port on a device that is no line: that port has none.
      settings["TOVRAN_UART1"] = "/dev/null";
      expected =
          "TOVRAN_UART1=/dev/null cannot be opened: /dev/null is a device that is not a "
          "terminal, not a line; no UART on COM1";
    } else if (!c.open) {
      WriteFileBytes(dir / "DOOR32.SYS", "2\r\n" + fd +
                                             "\r\n38400\r\nStand-in BBS 1.0\r\n1\r\nJohn "
                                             "Smith\r\n\r\n100\r\n60\r\n1\r\n1\r\n");
      args = {"-D" + dir / "DOOR32.SYS"};
      expected = "COM1: the drop file's line handle " + fd + " cannot be opened: " + c.why +
                 "; with no local console either, the run ends";
    } else {
      args = {"-H", fd};
      std::string why = c.why;
      if (std::size_t at = why.find("FD"); at != std::string::npos) why.replace(at, 2, fd);
      expected = "COM1: -H " + fd + " cannot be opened: " + why +
                 "; with no local console either, the run ends";
    }
    // A port with no UART is a call without a line, as the DOS door knew it: it waits out the
    // caller's key limit, here a few seconds of it, without a core's worth of time.
    Ended run = RunDoor(dir.path(), args, settings, c.why.empty() ? 3 : 20, nullptr, held.fd);
    EXPECT_NE(run.said.find("tovran: " + expected + "\n"), std::string::npos) << c.name << "\n"
                                                                              << run.said;
    if (!c.why.empty()) {
      EXPECT_NE(run.exitCode, -1) << c.name << ": still running at the deadline\n" << run.said;
    }
    // A door that waits spins no core: a wait of seconds costs it a fraction of one.
    EXPECT_LT(run.cpuSeconds, 0.5) << c.name << "\n" << run.said;
    if (!c.why.empty()) {
      EXPECT_LT(run.wallSeconds, 5.0) << c.name << "\n" << run.said;
    }
  }
}

// A stop request while the door waits for the BBS to answer its connect-back is a stop: the run
// ends as one, never as a line that failed ("Interrupted system call").
TEST(NotALine, AStopDuringTheConnectBackWaitIsAStop) {
  // A listener whose queue is full answers no further connection: the door's connect waits.
  Held listener(ListeningSocket());
  ASSERT_GE(listener.fd, 0);
  ASSERT_EQ(::listen(listener.fd, 0), 0);
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  std::vector<std::unique_ptr<Held>> queued;
  for (int i = 0; i < 4; ++i) {
    queued.push_back(std::make_unique<Held>(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)));
    // In progress, or queued: either way the queue is full once a few have asked.
    [[maybe_unused]] int asked =
        ::connect(queued.back()->fd, reinterpret_cast<sockaddr*>(&address), size);
  }
  TempDir dir;
  FixtureSet set = CallerFixture();
  WriteFixtureSet(set, dir.path());
  std::map<std::string, std::string> settings = DriveSettings(set, dir.path());
  settings["TOVRAN_COM1"] = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  settings["TOVRAN_LOG"] = dir / "calls.log";
  Ended run = RunDoor(dir.path(), {}, settings, 20, [](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1'500));
    ::kill(pid, SIGTERM);
  });
  EXPECT_EQ(run.said.find("Interrupted system call"), std::string::npos) << run.said;
  const std::string log = ReadFileBytes(dir / "calls.log");
  EXPECT_NE(log.find("closed down: stopped by a signal\n"), std::string::npos) << log << run.said;
  EXPECT_NE(run.exitCode, -1) << run.said;
  EXPECT_LT(run.cpuSeconds, 0.5) << run.said;
}

}  // namespace
}  // namespace tovran::testing
