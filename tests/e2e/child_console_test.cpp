// A local call's protocol program on the SysOp's console, with the built door: signals that
// reach the door while the program runs, ^C typed at the console, and a program that changes
// the console's modes.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "board/fixture_text.h"
#include "support/caller_line.h"
#include "support/e2e_console.h"
#include "support/fake_platform.h"
#include "support/processes.h"

namespace tovran {
namespace {

using namespace tovran::testing;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

#define REQUIRE_TERMINAL_EMULATOR() ASSERT_TRUE(HaveTerminalEmulator()) << kNoTerminalEmulator

const std::string kProbe = std::string(TOVRAN_BUILD_DIR) + "/child_probe";

// A board on drive C: with one caller and one file; the protocol line is the test's.
std::string Board(const std::string& protocol, const std::string& archiver = "Z,ZIP,zip -q") {
  return R"(
[system]
dataDirectory = C:\RG\DATA\

[user]
userName = JOHN SMITH
ansi = yes
sl = 50
dsl = 40

[area]
name = General Files
fileName = GENERAL
scanFlags = 1
[file]
fileName = README.TXT
description = Read this first
blocks = 12
date = 06/15/24

[drop]
portLine = COM0
firstName = John
lastName = Smith

[config]
bbsPath = C:\RG\
listingPath = C:\TEMP\NEWFILES.TXT
archiveBase = C:\TEMP\NEWFILES
archiver = )" +
         archiver + "\nprotocol = " + protocol + "\n";
}

termios Modes(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

bool SameModes(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag)
    return false;
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// The process of the probe's complete report (its last line is "pid=N"), -1 before.
pid_t ReportPid(const std::string& report) {
  const std::size_t at = report.rfind("pid=");
  if (at == std::string::npos || (at > 0 && report[at - 1] != '\n') ||
      report.find('\n', at) == std::string::npos)
    return -1;
  return static_cast<pid_t>(std::stol(report.substr(at + 4)));
}

class ChildConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExists(kProbe)) << kProbe;
    fs::copy_file(kProbe, dir / "probe");
  }
  void StartWith(const std::string& protocol, const std::string& archiver = "Z,ZIP,zip -q") {
    FixtureSet set = ParseFixtureText(Board(protocol, archiver));
    WriteFixtureSet(set, dir.path());
    fs::create_directories(dir / "C/TEMP");
    before = Modes(console.SlaveFd());
    ASSERT_TRUE(console.Start(TOVRAN_BINARY, {}, dir.path(), {"TOVRAN_DRIVE_C=" + dir / "C"}))
        << console.Problem();
  }
  // Make a listing of all files of all areas; the archiver and the protocol follow.
  void MakeListing() {
    ASSERT_TRUE(console.WaitForText("[M]ake a Filelist, (Q)uit to BBS :")) << console.Screen();
    console.SendKeys("M");
    ASSERT_TRUE(console.WaitForText("(Q) to Quit :")) << console.Screen();
    console.SendKeys("A");
    ASSERT_TRUE(console.WaitForText("Search [A]ll Areas")) << console.Screen();
    console.SendKeys("A");
  }
  // The child program's process, once it has written its report (report: relative to the
  // door's folder, where every child runs).
  pid_t ChildPid(const std::string& report = "P") {
    pid_t pid = -1;
    console.WaitUntil([&] {
      pid = ReportPid(FileExists(dir / report) ? ReadFileBytes(dir / report) : "");
      return pid > 0;
    });
    return pid;
  }
  void ExpectNothingLeft() {
    EXPECT_TRUE(fs::is_empty(dir / "C/TEMP")) << "the pass left files behind";
    EXPECT_FALSE(FileExists(dir / "SWAP.$$$"));
    EXPECT_TRUE(SameModes(before, Modes(console.SlaveFd()))) << "the console's modes changed";
  }

  TempDir dir;
  ConsoleRun console;
  termios before{};
};

// SIGTERM or SIGHUP to the door while the protocol hangs: passed on to the program (SIGKILL
// after the grace time when it ignores them), and the door ends as they mean, within seconds,
// with the pass's files and the swap file gone.
struct SignalCase {
  int signal;
  std::string ignore;  // the probe's option to ignore the signal, or nothing
};

class ChildConsoleSignal : public ChildConsole, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ChildConsoleSignal, WhileTheProtocolHangsEndsBoth) {
  REQUIRE_TERMINAL_EMULATOR();
  const SignalCase& c = GetParam();
  StartWith("H,Hang,./probe --out P " + c.ignore + "--hang %F");
  MakeListing();
  const pid_t child = ChildPid();
  ASSERT_GT(child, 0) << console.Screen();
  EXPECT_TRUE(FileExists(dir / "SWAP.$$$"));
  const auto sent = std::chrono::steady_clock::now();
  console.Signal(c.signal);
  ASSERT_TRUE(console.WaitForExit(seconds(8))) << console.Problem() << console.Screen();
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_LT(took, seconds(c.ignore.empty() ? 3 : 7));
  EXPECT_EQ(console.ExitCode(), 0);
  EXPECT_TRUE(ProcessGone(child));
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Signals, ChildConsoleSignal,
                         ::testing::Values(SignalCase{SIGTERM, ""}, SignalCase{SIGHUP, ""},
                                           SignalCase{SIGTERM, "--ignore 15 "}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           std::string name = info.param.signal == SIGTERM ? "Term" : "Hangup";
                           return info.param.ignore.empty() ? name : name + "Ignored";
                         });

// ^C at the console ends the program alone: the door goes on to the failure message and its
// prompt, and ends when asked.
TEST_F(ChildConsole, ControlCEndsTheProgramOnly) {
  REQUIRE_TERMINAL_EMULATOR();
  StartWith("H,Hang,./probe --out P --hang %F");
  MakeListing();
  const pid_t child = ChildPid();
  ASSERT_GT(child, 0) << console.Screen();
  console.SendKeys("\x03");
  ASSERT_TRUE(console.WaitForText("Hang Transfer Failed...")) << console.Screen();
  ASSERT_TRUE(console.WaitForText(", (Q)uit to BBS :")) << console.Screen();
  EXPECT_TRUE(ProcessGone(child));
  // The door itself took no stop from it: it is still there to try again.
  fs::remove(dir / "P");
  console.SendKeys("T");
  const pid_t again = ChildPid();
  ASSERT_GT(again, 0) << console.Screen();
  EXPECT_NE(again, child);
  console.SendKeys("\x03");
  ASSERT_TRUE(console.WaitUntil([&] { return ProcessGone(again); }));
  ASSERT_TRUE(console.WaitForText(", (Q)uit to BBS :")) << console.Screen();
  console.SendKeys("Q");
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);
  ExpectNothingLeft();
}

// A program that turns echo and line editing off leaves them off only while it runs: the
// door gives back the modes it found at its start.
TEST_F(ChildConsole, ModesAChildChangedAreNotKept) {
  REQUIRE_TERMINAL_EMULATOR();
  StartWith("M,Modes,./probe --out P --modes %F");
  MakeListing();
  ASSERT_TRUE(console.WaitForText("Modes Transfer was Successful...")) << console.Screen();
  ASSERT_TRUE(console.WaitForText("(R)erun TOVRAN, [Q]uit to BBS :")) << console.Screen();
  console.SendKeys("Q");
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);
  ExpectNothingLeft();
}

// What the archiver prints shows on the door's screen from the top of the cleared window and
// scrolls the whole screen as on the PC, the status bar with it; the door draws the bar again.
TEST_F(ChildConsole, TheArchiversOutputShowsOnTheDoorsScreen) {
  REQUIRE_TERMINAL_EMULATOR();
  StartWith("C,Copy,cp %F SENT.ZIP", "Z,ZIP,./probe --make 2 --lines 20");
  MakeListing();
  // The probe's report (its folder, one line per argument) and 20 lines more: 27 lines from
  // row 1, so the screen scrolled by three.
  ASSERT_TRUE(console.WaitUntil([&] {
    return console.Row(1) == "arg=--lines" && console.Row(24) == "line 20";
  })) << console.Screen();
  EXPECT_EQ(console.Row(2), "arg=20") << console.Screen();
  EXPECT_EQ(console.Row(3), "arg=" + (dir / "C/TEMP/NEWFILES.ZIP")) << console.Screen();
  // The listing in another folder than the door's, where the archiver runs: by its path.
  EXPECT_EQ(console.Row(4), "arg=" + (dir / "C/TEMP/NEWFILES.TXT")) << console.Screen();
  EXPECT_EQ(console.Row(5), "line 1") << console.Screen();
  EXPECT_EQ(console.Row(25), "") << console.Screen();
  EXPECT_EQ(console.Cell(1, 5).PcAttribute(), 7);
  ASSERT_TRUE(console.WaitUntil([&] { return console.Text(15, 24, 11) == "TOVRAN v4.5"; }))
      << console.Screen();
  ASSERT_TRUE(console.WaitForText("(R)erun TOVRAN, [Q]uit to BBS :")) << console.Screen();
  console.SendKeys("Q");
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "SENT.ZIP"), "made by child_probe\n");
  ExpectNothingLeft();
}

// ^C typed while the archiver runs reaches the archiver alone, through its terminal: no
// archive is made, and the door meets the missing archive's stop (error 2).
TEST_F(ChildConsole, ControlCEndsTheArchiverOnly) {
  REQUIRE_TERMINAL_EMULATOR();
  StartWith("C,Copy,cp %F SENT.ZIP", "Z,ZIP,./probe --out P --hang");
  MakeListing();
  const pid_t child = ChildPid("P");
  ASSERT_GT(child, 0) << console.Screen();
  console.SendKeys("\x03");
  ASSERT_TRUE(console.WaitForExit()) << console.Problem() << console.Screen();
  EXPECT_EQ(console.ExitCode(), 2);
  EXPECT_TRUE(ProcessGone(child));
  EXPECT_NE(console.Screen().find("is Complete..."), std::string::npos) << console.Screen();
  EXPECT_FALSE(FileExists(dir / "C/TEMP/NEWFILES.ZIP"));
  EXPECT_FALSE(FileExists(dir / "SENT.ZIP"));
  EXPECT_FALSE(FileExists(dir / "SWAP.$$$"));
  EXPECT_TRUE(SameModes(before, Modes(console.SlaveFd())));
}

// An archiver that floods the console with clears as fast as it can (through a pipeline, so it
// is a group of processes): a stop request, a hang-up signal and a remote caller's hang-up are
// each answered within seconds, and none of the archiver's processes is left.
TEST_F(ChildConsole, AnArchiverFloodingClearsNeverMakesTheDoorDeaf) {
  REQUIRE_TERMINAL_EMULATOR();
  enum class End { kStop, kHangupSignal, kCallerHangsUp };
  for (End end : {End::kStop, End::kHangupSignal, End::kCallerHangsUp}) {
    SCOPED_TRACE(end == End::kStop ? "stop" : end == End::kHangupSignal ? "SIGHUP" : "caller");
    TempDir board;
    ConsoleRun run;
    PtyPair caller;
    WriteFileBytes(board / "flood", "#!/bin/sh\necho \"pid=$$\" > " + board / "P" +
                                        "\nyes \"$(printf '\\033[2J')\" | tr -d '\\n'\n");
    fs::permissions(board / "flood", fs::perms::owner_all);
    std::string text = Board("C,Copy,cp %F SENT.ZIP", "Z,ZIP,./flood");
    std::vector<std::string> env{"TOVRAN_DRIVE_C=" + board / "C"};
    if (end == End::kCallerHangsUp) {
      text.replace(text.find("portLine = COM0"), 15, "portLine = COM1");
      env.push_back("TOVRAN_COM1=" + caller.slavePath());
    }
    WriteFixtureSet(ParseFixtureText(text), board.path());
    fs::create_directories(board / "C/TEMP");
    ASSERT_TRUE(run.Start(TOVRAN_BINARY, {}, board.path(), env)) << run.Problem();
    ASSERT_TRUE(run.WaitForText("[M]ake a Filelist, (Q)uit to BBS :")) << run.Screen();
    run.SendKeys("M");
    ASSERT_TRUE(run.WaitForText("(Q) to Quit :")) << run.Screen();
    run.SendKeys("A");
    ASSERT_TRUE(run.WaitForText("Search [A]ll Areas")) << run.Screen();
    run.SendKeys("A");
    pid_t shell = -1;
    ASSERT_TRUE(run.WaitUntil([&] {
      shell = ReportPid(FileExists(board / "P") ? ReadFileBytes(board / "P") : "");
      return shell > 0;
    })) << run.Screen();
    ::usleep(300'000);  // the flood under way
    const auto sent = std::chrono::steady_clock::now();
    if (end == End::kStop) run.Signal(SIGTERM);
    if (end == End::kHangupSignal) run.Signal(SIGHUP);
    if (end == End::kCallerHangsUp) caller.HangUp();
    ASSERT_TRUE(run.WaitForExit(seconds(8))) << "the door stayed deaf";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, seconds(3));
    EXPECT_EQ(run.ExitCode(), 0) << run.Screen();
    EXPECT_TRUE(ProcessGone(shell));
    EXPECT_TRUE(LiveProcessesOf(shell).empty()) << "the archiver's flood outlived the door";
  }
}

// A signal that kills the door while a child runs leaves no swap file behind: the file holds
// the door's memory, the caller's record among it.
TEST_F(ChildConsole, AFatalSignalLeavesNoSwapFile) {
  REQUIRE_TERMINAL_EMULATOR();
  StartWith("H,Hang,./probe --out P --hang %F");
  MakeListing();
  const pid_t child = ChildPid();
  ASSERT_GT(child, 0) << console.Screen();
  ASSERT_TRUE(FileExists(dir / "SWAP.$$$"));
  console.Signal(SIGUSR1);
  ASSERT_TRUE(console.WaitForExit(seconds(5))) << console.Problem();
  EXPECT_EQ(console.TermSignal(), SIGUSR1);
  EXPECT_FALSE(FileExists(dir / "SWAP.$$$"));
  ::kill(child, SIGKILL);  // the door is gone; the program it left is the test's to end
}

}  // namespace
}  // namespace tovran
