// The local console on a pseudo-terminal made by the test: raw mode and its restore at every
// end, the choice of console, the assembled host platform, the idle wait and the clock.
#include "host/host_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "host/host_clock.h"
#include "host/host_idle.h"
#include "host/host_keyboard.h"
#include "host/host_screen.h"
#include "host/host_serial_line.h"
#include "host/host_signals.h"

namespace tovran {
namespace {

// A pseudo-terminal pair: the slave is the SysOp's terminal, the master the test's side.
class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    name_ = ::ptsname(master_);
    slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  Pty(const Pty&) = delete;
  bool Ok() const { return slave_ >= 0; }
  int Master() const { return master_; }
  int Slave() const { return slave_; }
  const std::string& Name() const { return name_; }
  void CloseMaster() {
    ::close(master_);
    master_ = -1;
  }
  termios Modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  // Bytes from the terminal's screen side until want is among them (or a second passes).
  std::string ReadUntil(std::string_view want) {
    std::string got;
    std::int64_t until = SteadyMs() + 1000;
    while (got.find(want) == std::string::npos && SteadyMs() < until) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

#define REQUIRE_PTY(pty) \
  if (!(pty).Ok()) GTEST_SKIP() << "no pseudo-terminals here"

TEST(RawMode, KeysArriveUncookedAndTheModesComeBack) {
  Pty pty;
  REQUIRE_PTY(pty);
  termios before = pty.Modes();
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(EnterRawMode(pty.Slave(), -1));
  termios raw = pty.Modes();
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(raw.c_oflag, before.c_oflag);  // output is left as it was

  // ^C and Enter come through as they are typed, and nothing is echoed.
  HostKeyboard keyboard(pty.Slave());
  pty.Type("\x03\r\x1b[A");
  std::string keys;
  std::int64_t until = SteadyMs() + 1000;
  while (keys.size() < 4 && SteadyMs() < until) {
    if (keyboard.KeyPressed()) {
      keys.push_back(static_cast<char>(keyboard.ReadKey()));
    } else {
      ::poll(nullptr, 0, 5);
    }
  }
  EXPECT_EQ(keys, std::string("\x03\r\0H", 4));
  pollfd p{pty.Master(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 20), 0) << "a key was echoed";

  LeaveRawMode();
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  LeaveRawMode();
  EXPECT_TRUE(SameModes(pty.Modes(), before));

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_FALSE(EnterRawMode(pipeFds[0], -1));
  EXPECT_FALSE(EnterRawMode(-1, -1));
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(RawMode, AbnormalEndsPutTheTerminalBack) {
  struct Case {
    const char* name;
    int how;  // 0: std::exit, otherwise the signal raised
  };
  const Case cases[] = {
      {"exit without restore", 0}, {"abort", SIGABRT},    {"segfault", SIGSEGV}, {"quit", SIGQUIT},
      {"user 1", SIGUSR1},         {"user 2", SIGUSR2},   {"alarm", SIGALRM},    {"trap", SIGTRAP},
      {"bad system call", SIGSYS}, {"cpu limit", SIGXCPU}};
  for (const Case& c : cases) {
    Pty pty;
    REQUIRE_PTY(pty);
    termios before = pty.Modes();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!EnterRawMode(pty.Slave(), pty.Slave())) ::_exit(99);
      if (c.how == 0) std::exit(3);
      ::raise(c.how);
      ::_exit(98);  // the signal did not end the program
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.how == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << c.name << " " << status;
    } else {
      // The signal takes its course (a sanitizer's handler may end it with its own code).
      EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 98 || WEXITSTATUS(status) == 99 ||
                                         WEXITSTATUS(status) == 0))
          << c.name << " " << status;
    }
    EXPECT_TRUE(SameModes(pty.Modes(), before)) << c.name;
    EXPECT_NE(pty.ReadUntil("\x1b[0m\x1b[?25h").find("\x1b[0m\x1b[?25h"), std::string::npos)
        << c.name;
  }
}

// Every signal that ends the door puts both the console and the caller's line back first:
// the line's modes, and the status flags of a line inherited on a descriptor, as found.
TEST(RawMode, FatalSignalsPutTheConsoleAndTheLineBack) {
  for (int signalNumber : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTRAP, SIGSYS, SIGXCPU, SIGSEGV,
                           SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(signalNumber);
    Pty console;
    Pty line;
    REQUIRE_PTY(console);
    REQUIRE_PTY(line);
    termios consoleBefore = console.Modes();
    termios lineBefore = line.Modes();
    int flagsBefore = ::fcntl(line.Slave(), F_GETFL);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!EnterRawMode(console.Slave(), console.Slave())) ::_exit(99);
      auto opened = HostSerialLine::Open("fd:" + std::to_string(line.Slave()));
      if (!opened) ::_exit(97);
      ::raise(signalNumber);
      ::_exit(98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) >= 97 || WEXITSTATUS(status) == 0))
        << status;
    EXPECT_TRUE(SameModes(console.Modes(), consoleBefore));
    EXPECT_TRUE(SameModes(line.Modes(), lineBefore));
    EXPECT_EQ(::fcntl(line.Slave(), F_GETFL), flagsBefore);
    // The modes really were changed while the door ran.
    EXPECT_EQ(flagsBefore & O_NONBLOCK, 0);
  }
}

TEST(OpenConsole, TheConsoleChosen) {
  Pty pty;
  REQUIRE_PTY(pty);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  struct Case {
    const char* name;
    const char* setting;
    bool lineOnStandardStreams;
    int in, out;
    bool expectConsole;
  };
  const Case cases[] = {
      {"standard streams on a terminal", nullptr, false, pty.Slave(), pty.Slave(), true},
      {"an empty setting counts as none", "", false, pty.Slave(), pty.Slave(), true},
      {"the caller's line runs over them", nullptr, true, pty.Slave(), pty.Slave(), false},
      {"input is not a terminal", nullptr, false, pipeFds[0], pty.Slave(), false},
      {"output is not a terminal", nullptr, false, pty.Slave(), pipeFds[1], false},
  };
  for (const Case& c : cases) {
    HostConsole console = OpenConsole(c.setting, c.lineOnStandardStreams, c.in, c.out);
    EXPECT_EQ(console.ownedFd, -1) << c.name;
    EXPECT_EQ(console.problem, "") << c.name;
    EXPECT_EQ(console.keyboardFd, c.expectConsole ? c.in : -1) << c.name;
    EXPECT_EQ(console.screenFd, c.expectConsole ? c.out : -1) << c.name;
  }

  // A terminal named by the setting serves both ways, even beside the caller's line.
  HostConsole named = OpenConsole(pty.Name().c_str(), true, pipeFds[0], pipeFds[1]);
  ASSERT_GE(named.ownedFd, 0);
  EXPECT_TRUE(::isatty(named.ownedFd));
  EXPECT_EQ(named.keyboardFd, named.ownedFd);
  EXPECT_EQ(named.screenFd, named.ownedFd);
  EXPECT_EQ(::fcntl(named.ownedFd, F_GETFL) & O_NONBLOCK, 0);
  ::close(named.ownedFd);

  // A setting that names no terminal leaves the door without a console, and says why.
  for (const char* bad : {"/dev/null", "/nonexistent/tty"}) {
    HostConsole none = OpenConsole(bad, false, pty.Slave(), pty.Slave());
    EXPECT_EQ(none.keyboardFd, -1) << bad;
    EXPECT_EQ(none.screenFd, -1) << bad;
    EXPECT_EQ(none.ownedFd, -1) << bad;
    EXPECT_NE(none.problem.find(bad), std::string::npos) << none.problem;
  }
  EXPECT_NE(OpenConsole("/dev/null", false, 0, 1).problem.find("not a terminal"),
            std::string::npos);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(HostPlatform, DrawsOnAndReadsFromTheNamedConsole) {
  Pty pty;
  REQUIRE_PTY(pty);
  termios before = pty.Modes();
  // A UTF-8 locale: the frame is drawn in its own characters, not ASCII stand-ins.
  auto host = CreateHostPlatform(ReadSettings({"TOVRAN_CONSOLE=" + pty.Name(), "LANG=C.UTF-8"}));
  Platform& p = host->Services();
  EXPECT_FALSE(p.headless);
  ASSERT_NE(p.screen, nullptr);
  ASSERT_NE(p.keyboard, nullptr);
  ASSERT_NE(p.clock, nullptr);
  ASSERT_NE(p.idle, nullptr);
  ASSERT_NE(p.files, nullptr);
  EXPECT_FALSE(pty.Modes().c_lflag & ICANON);

  p.screen->SetAttribute(112);
  p.screen->Write(
      "\xDA"
      "tovran");
  p.screen->Present();
  EXPECT_NE(pty.ReadUntil("tovran").find("\x1b[0;30;47m\xE2\x94\x8Ctovran"), std::string::npos);

  // The idle wait wakes for a key, and the key is there to read.
  pty.Type("\x1b[5~");
  std::int64_t start = SteadyMs();
  p.idle->Wait(5000);
  EXPECT_LT(SteadyMs() - start, 2000);
  std::string keys;
  std::int64_t until = SteadyMs() + 1000;
  while (keys.size() < 2 && SteadyMs() < until) {
    if (p.keyboard->KeyPressed()) {
      keys.push_back(static_cast<char>(p.keyboard->ReadKey()));
    } else {
      p.idle->Wait(10);
    }
  }
  EXPECT_EQ(keys, std::string("\0I", 2));  // PgUp: 0, 73

  host->Restore();
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_NE(pty.ReadUntil("\x1b[0m\x1b[?25h").find("\x1b[0m\x1b[?25h"), std::string::npos);
  host->Restore();
  EXPECT_TRUE(SameModes(pty.Modes(), before));
}

TEST(HostPlatform, HeadlessWhenTheConsoleIsNoTerminal) {
  auto host = CreateHostPlatform(ReadSettings({"TOVRAN_CONSOLE=/dev/null"}));
  Platform& p = host->Services();
  EXPECT_TRUE(p.headless);
  p.screen->Write("no terminal");
  p.screen->Present();
  EXPECT_FALSE(p.keyboard->KeyPressed());
  EXPECT_EQ(p.screen->At(1, 1).ch, 'n');
  host->Restore();
}

TEST(HostScreen, StopsDrawingWhenTheTerminalHangsUp) {
  Pty pty;
  REQUIRE_PTY(pty);
  HostScreen screen(pty.Slave());
  screen.Write("shown");
  screen.Present();
  pty.ReadUntil("shown");
  pty.CloseMaster();
  screen.Write("gone");
  screen.Present();
  EXPECT_FALSE(screen.Rendering());
  EXPECT_EQ(screen.RowText(1).substr(0, 9), "showngone");
}

class IdleWaitTest : public ::testing::Test {
 protected:
  IdleWaitTest() {
    EXPECT_EQ(::pipe2(line, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(keys, O_CLOEXEC), 0);
  }
  ~IdleWaitTest() override {
    for (int fd : {line[0], line[1], keys[0], keys[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  // How long a wait of maxMs lasted.
  std::int64_t Timed(HostIdleWait& idle, int maxMs) {
    std::int64_t start = SteadyMs();
    idle.Wait(maxMs);
    return SteadyMs() - start;
  }
  int line[2] = {-1, -1};
  int keys[2] = {-1, -1};
};

TEST_F(IdleWaitTest, ReturnsOnInputAndSleepsOtherwise) {
  HostKeyboard keyboard(keys[0]);
  HostIdleWait idle(&keyboard, nullptr);
  idle.Watch(line[0]);
  idle.Watch(line[0]);  // watching twice is watching once

  EXPECT_GE(Timed(idle, 40), 40);
  ASSERT_EQ(::write(line[1], "x", 1), 1);
  EXPECT_LT(Timed(idle, 5000), 2000);
  char byte;
  ASSERT_EQ(::read(line[0], &byte, 1), 1);

  ASSERT_EQ(::write(keys[1], "k", 1), 1);
  EXPECT_LT(Timed(idle, 5000), 2000);
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 'k');

  // Input on a descriptor no longer watched does not end the wait.
  idle.Unwatch(line[0]);
  ASSERT_EQ(::write(line[1], "y", 1), 1);
  EXPECT_GE(Timed(idle, 40), 40);
}

TEST_F(IdleWaitTest, AHungUpLineDoesNotEndTheWait) {
  HostIdleWait idle;
  idle.Watch(line[0]);
  ::close(line[1]);
  line[1] = -1;
  // poll reports the hang-up at once, every time; the wait must still sleep.
  EXPECT_GE(Timed(idle, 40), 40);
  EXPECT_GE(Timed(idle, 40), 40);
}

TEST_F(IdleWaitTest, AWaitingEscOrRepaintShortensTheWait) {
  std::int64_t now = 0;
  HostKeyboard keyboard(keys[0]);
  int screenPipe[2];
  ASSERT_EQ(::pipe2(screenPipe, O_CLOEXEC), 0);
  HostScreen screen(screenPipe[1], [&now] { return now; });
  HostIdleWait idle(&keyboard, &screen);

  // A change within the rate limit is drawn by the wait once it is due.
  screen.Write("a");  // the first paint
  char buffer[8192];
  ASSERT_GT(::read(screenPipe[0], buffer, sizeof buffer), 0);
  now += 5;
  screen.Write("b");
  now += 40;
  idle.Wait(0);
  pollfd p{screenPipe[0], POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 1);

  // An ESC waiting for the rest of its sequence cuts a long wait to about 30 ms.
  ASSERT_EQ(::write(keys[1], "\x1b", 1), 1);
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_LT(Timed(idle, 5000), 2000);
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 27);
  ::close(screenPipe[0]);
  ::close(screenPipe[1]);
}

TEST(HostClock, LocalTimeAndPauses) {
  int presented = 0;
  HostClock clock([&presented] { ++presented; });
  // Read the date on both sides of the system's; a midnight in between gives another try.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CalendarDate d = clock.Date();
    if (d.day != local.tm_mday) continue;
    EXPECT_EQ(d.year, local.tm_year + 1900);
    EXPECT_EQ(d.month, local.tm_mon + 1);
    break;
  }
  TimeOfDay t = clock.Time();
  EXPECT_GE(t.hour, 0);
  EXPECT_LE(t.hour, 23);
  EXPECT_LE(t.minute, 59);
  EXPECT_LE(t.second, 60);
  EXPECT_GE(t.hundredths, 0);
  EXPECT_LE(t.hundredths, 99);

  std::int64_t start = SteadyMs();
  clock.Pause(30);
  EXPECT_GE(SteadyMs() - start, 30);
  EXPECT_EQ(presented, 1);  // the screen is brought up to date before the pause
  clock.Pause(0);
  EXPECT_EQ(presented, 2);
}

// A request to stop cuts a pause short, so a door between screens still ends at once.
TEST(HostClock, AStopRequestEndsAPause) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallSignalHandling();
    // SIGTERM arrives 100 ms into a five-second pause.
    ::signal(SIGALRM, [](int) { ::kill(::getpid(), SIGTERM); });
    itimerval timer{};
    timer.it_value.tv_usec = 100 * 1000;
    std::int64_t start = SteadyMs();
    ::setitimer(ITIMER_REAL, &timer, nullptr);
    HostClock clock;
    clock.Pause(5000);
    std::int64_t took = SteadyMs() - start;
    ::_exit(StopSignalled() && took < 2000 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace tovran
