// The local console on terminals that are not what the PC's screen needs: a locale without
// UTF-8 gets the screen in ASCII stand-ins, a terminal smaller than 80 x 25 a warning.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "board/fixture_text.h"
#include "support/e2e_console.h"
#include "support/fake_platform.h"

extern char** environ;

namespace tovran {
namespace {

using namespace tovran::testing;

constexpr const char* kBoard = R"(
[system]
dataDirectory = DATA\
[user]
userName = JOHN SMITH
ansi = yes
[area]
name = General Files
fileName = GENERAL
[file]
fileName = README.TXT
description = Read this first
blocks = 12
date = 06/15/94
[drop]
portLine = COM0
firstName = John
lastName = Smith
[config]
protocol = C,Copy,cp %F RECEIVED.ZIP
)";

#define REQUIRE_TERMINAL_EMULATOR()                                   \
  do {                                                                \
    if (!HaveTerminalEmulator()) GTEST_SKIP() << kNoTerminalEmulator; \
  } while (0)

TEST(ConsoleTerminal, ALocaleWithoutUtf8GetsTheFrameInAscii) {
  REQUIRE_TERMINAL_EMULATOR();
  TempDir dir;
  WriteFixtureSet(ParseFixtureText(kBoard), dir.path());
  ConsoleRun console;
  ASSERT_TRUE(console.Start(TOVRAN_BINARY, {}, dir.path(), {"LANG=C", "LC_ALL=", "LC_CTYPE="}))
      << console.Problem();
  ASSERT_TRUE(console.WaitForText("[M]ake a Filelist, (Q)uit to BBS :")) << console.Screen();
  console.SendKeys("M");
  ASSERT_TRUE(console.WaitForText("(Q) to Quit :")) << console.Screen();
  console.SendKeys("A");
  ASSERT_TRUE(console.WaitForText("Search [A]ll Areas")) << console.Screen();
  console.SendKeys("A");
  // The scan's frame: corners as "+", lines as "-" and "|".
  ASSERT_TRUE(console.WaitForText("+ Files in Listing + +-----------------------"))
      << console.Screen();
  ASSERT_TRUE(console.WaitForText("Copy Transfer was Successful...")) << console.Screen();
  console.SendKeys("Q");
  ASSERT_TRUE(console.WaitForExit());
  EXPECT_EQ(console.ExitCode(), 0);
  for (char c : console.Output()) {
    ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte the terminal's character set lacks";
  }
}

// On a terminal of 70 x 20 the warning, broken at a blank to the terminal's width, stays up
// until a key, which the door does not take for itself; the screen then comes cut at the
// terminal's edges: the status bar below row 20 is not drawn over the last row.
TEST(ConsoleTerminal, TheSizeWarningStaysUntilAKey) {
  REQUIRE_TERMINAL_EMULATOR();
  TempDir dir;
  WriteFixtureSet(ParseFixtureText(kBoard), dir.path());
  ConsoleRun console(70, 20);
  ASSERT_TRUE(console.Start(TOVRAN_BINARY, {}, dir.path())) << console.Problem();
  const std::string first = "tovran: the terminal is 70 x 20; the local console needs 80 x 25 and";
  const std::string second = "is cut at the terminal's edges";
  ASSERT_TRUE(console.WaitUntil([&] {
    return console.Row(1) == first && console.Row(2) == second;
  })) << console.Screen();
  // A second later it is still there: the screen has not been drawn over it.
  EXPECT_FALSE(console.WaitForText("Your User Info:", std::chrono::milliseconds(1000)))
      << console.Screen();
  EXPECT_EQ(console.Row(1), first) << console.Screen();
  console.SendKeys("Q");
  ASSERT_TRUE(console.WaitForText("Your User Info:")) << console.Screen();
  // The Q went to the warning: the door waits at its first menu rather than quitting.
  EXPECT_FALSE(
      console.WaitUntil([&] { return !console.Running(); }, std::chrono::milliseconds(500)))
      << console.Screen();
  for (int row = 1; row <= 20; ++row) {
    EXPECT_EQ(console.Row(row).find("DSL="), std::string::npos) << console.Screen();
    EXPECT_EQ(console.Row(row).find("TOVRAN v4.5"), std::string::npos) << console.Screen();
  }
  console.SendKeys("Q");
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);
}

// The door on a terminal of 60 x 20: the warning on standard error at the start and again once
// the terminal is given back (the run here stops at once: no configuration).
TEST(ConsoleTerminal, ASmallTerminalIsWarnedAbout) {
  TempDir dir;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  std::string slaveName = ::ptsname(master);
  winsize size{};
  size.ws_col = 60;
  size.ws_row = 20;
  int errPipe[2];
  ASSERT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);
  std::string program = TOVRAN_BINARY;
  std::string directory = dir.path();
  char* argv[] = {program.data(), nullptr};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int slave = ::open(slaveName.c_str(), O_RDWR);
    if (slave < 0) ::_exit(126);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::ioctl(slave, TIOCSWINSZ, &size);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(errPipe[1], 2);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), argv, environ);
    ::_exit(127);
  }
  ::close(errPipe[1]);
  std::string err;
  for (;;) {
    pollfd fds[2] = {{errPipe[0], POLLIN, 0}, {master, POLLIN, 0}};
    if (::poll(fds, 2, 10'000) <= 0) break;
    char buffer[4096];
    if (fds[1].revents & POLLIN) (void)!::read(master, buffer, sizeof buffer);  // the screen
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = ::read(errPipe[0], buffer, sizeof buffer);
      if (n <= 0) break;
      err.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(errPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string warning =
      "tovran: the terminal is 60 x 20; the local console needs 80 x 25 and is cut at the "
      "terminal's edges\n";
  std::size_t first = err.find(warning);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find(warning, first + 1), std::string::npos) << "said again at the end\n" << err;
}

}  // namespace
}  // namespace tovran
