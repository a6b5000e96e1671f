// The host's child program service: the command tail split at blanks, DOS paths in it
// resolved, programs found, run without a shell, and their standard streams and exit codes.
#include "host/host_dos_exec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "host/settings.h"
#include "support/child_probe.h"
#include "support/fake_platform.h"
#include "support/processes.h"

namespace tovran {
namespace {

using testing::FileExists;
using testing::ReadFileBytes;
using testing::ReportArgs;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string kProbe = std::string(TOVRAN_BUILD_DIR) + "/child_probe";

void MakeExecutable(const std::string& hostPath, mode_t mode = 0755) {
  WriteFileBytes(hostPath, "#!/bin/true\n");
  ::chmod(hostPath.c_str(), mode);
}

std::string ReportCwd(const std::string& report) {
  std::size_t at = report.find("cwd=");
  if (at == std::string::npos) return {};
  return report.substr(at + 4, report.find('\n', at) - at - 4);
}

TEST(SplitCommandTail, BlanksSeparateAndEmptyPiecesDrop) {
  struct Case {
    const char* tail;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"-ex D:\\TEMP\\NEWFILES.ZIP D:\\TEMP\\NEWFILES.TXT",
       {"-ex", "D:\\TEMP\\NEWFILES.ZIP", "D:\\TEMP\\NEWFILES.TXT"}},
      {" NEWFILES.ZIP NEWFILES.TXT", {"NEWFILES.ZIP", "NEWFILES.TXT"}},
      {"port  2   sz ", {"port", "2", "sz"}},
      {"a;b $(x) \"q r\"", {"a;b", "$(x)", "\"q", "r\""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandTail(c.tail), c.pieces) << c.tail;
}

TEST(HasDrivePrefix, DriveLetterAndColonFirst) {
  struct Case {
    const char* arg;
    bool drive;
  };
  const Case cases[] = {{"D:\\TEMP\\X.ZIP", true},
                        {"c:", true},
                        {"z:x", true},
                        {"TEMP\\X", false},
                        {"\\X", false},
                        {"-x\\*.BAK", false},
                        {"-ex", false},
                        {"/tmp/x", false},
                        {"1:x", false},
                        {":x", false},
                        {"ab:c", false},
                        {"-oD:\\X", false}};
  for (const Case& c : cases) EXPECT_EQ(HasDrivePrefix(c.arg), c.drive) << c.arg;
}

TEST(HostArguments, OwnPathsAndDriveArgumentsResolvedEverythingElseAsWritten) {
  TempDir tmp;
  std::filesystem::create_directories(tmp / "d/Temp");
  std::filesystem::create_directories(tmp / "cur/out");
  WriteFileBytes(tmp / "d/Temp/newfiles.txt", "x");
  WriteFileBytes(tmp / "cur/newfiles.txt", "x");
  HostDosPaths paths(tmp / "cur");
  paths.MapDrive('D', tmp / "d");
  const std::vector<std::string> own{"NEWFILES.TXT", "OUT/N.ZIP", "SUB\\A.TXT"};
  std::vector<std::string> args = HostArguments(
      paths,
      "-ex -x\\*.BAK D:\\TEMP\\NEWFILES.ZIP d:\\temp\\NEWFILES.TXT SUB\\A.TXT NEWFILES.TXT "
      "OUT/N.ZIP /tmp a;b OTHER\\B.TXT",
      own);
  const std::vector<std::string> expected{
      "-ex",
      "-x\\*.BAK",                  // a SysOp's switch, whatever it holds
      tmp / "d/Temp/NEWFILES.ZIP",  // a drive: a new file keeps its spelling
      tmp / "d/Temp/newfiles.txt",  // an existing one is found whatever its case
      tmp / "cur/SUB/A.TXT",        // the door's own
      tmp / "cur/newfiles.txt",     // the door's own, bare, in another case on disk
      tmp / "cur/out/N.ZIP",        // the door's own, relative POSIX
      "/tmp",
      "a;b",
      "OTHER\\B.TXT",  // not the door's: as written
  };
  EXPECT_EQ(args, expected);
}

// A child run beside one of the door's files (the archiver beside the listing) gets that file
// by the name it has on disk, without its folder, and runs in that folder; the door's other
// files and the drive arguments come whole, from the root. A file that is not one of the
// door's own in the tail (cut off) changes nothing.
TEST(HostArguments, RunBesideAFileGivesItsBareNameAndTheRestWhole) {
  TempDir tmp;
  std::filesystem::create_directories(tmp / "d/Temp");
  std::filesystem::create_directories(tmp / "cur");
  WriteFileBytes(tmp / "d/Temp/newfiles.txt", "x");
  HostDosPaths paths(tmp / "cur");
  paths.MapDrive('D', tmp / "d");
  const std::vector<std::string> own{"D:\\TEMP\\NEWFILES.TXT", "OUT\\N.ZIP"};
  const std::string tail = "-q -b D:\\TEMP OUT\\N.ZIP D:\\TEMP\\NEWFILES.TXT";
  const std::vector<std::string> beside{"-q", "-b", tmp / "d/Temp", tmp / "cur/OUT/N.ZIP",
                                        "newfiles.txt"};
  EXPECT_EQ(HostArguments(paths, tail, own, "D:\\TEMP\\NEWFILES.TXT"), beside);
  EXPECT_EQ(ChildFolder(paths, own, "D:\\TEMP\\NEWFILES.TXT"), tmp / "d/Temp");

  const std::vector<std::string> notOwn{"-q", "-b", tmp / "d/Temp", tmp / "cur/OUT/N.ZIP",
                                        tmp / "d/Temp/newfiles.txt"};
  EXPECT_EQ(HostArguments(paths, tail, own, "D:\\TEMP\\CUT.TX"), notOwn);
  // The door's own folder, as the host spells it.
  EXPECT_EQ(ChildFolder(paths, own, "D:\\TEMP\\CUT.TX"), tmp / "cur/");
  EXPECT_EQ(ChildFolder(paths, own, ""), tmp / "cur/");

  // A listing whose name begins with "-" is no switch of the archiver's.
  const std::vector<std::string> dashed{"D:\\TEMP\\-R.TXT"};
  EXPECT_EQ(HostArguments(paths, "-q D:\\TEMP\\-R.TXT", dashed, dashed[0]),
            (std::vector<std::string>{"-q", "./-R.TXT"}));
}

TEST(FindProgram, DirectoriesPathSearchAndDosExtensions) {
  TempDir tmp;
  std::filesystem::create_directories(tmp / "bin");
  std::filesystem::create_directories(tmp / "cur/tools");
  std::filesystem::create_directories(tmp / "d/BBS");
  MakeExecutable(tmp / "bin/pkzip");
  MakeExecutable(tmp / "bin/Mixed");
  MakeExecutable(tmp / "d/BBS/dsz");
  MakeExecutable(tmp / "cur/here");
  MakeExecutable(tmp / "cur/tools/rel");
  MakeExecutable(tmp / "bin/plain", 0644);
  HostDosPaths paths(tmp / "cur");
  paths.MapDrive('D', tmp / "d");
  const std::string search = "/nonexistent:" + (tmp / "bin") + "::tools";
  struct Case {
    const char* program;
    std::string found;  // empty: not found
    int error;
  };
  const Case cases[] = {
      {"pkzip", tmp / "bin/pkzip", 0},
      {"PKZIP.EXE", tmp / "bin/pkzip", 0},
      {"pkzip.com", tmp / "bin/pkzip", 0},
      {"PKZIP.BAT ", tmp / "bin/pkzip", 0},  // the blank that ends ProgramText
      {"  pkzip", tmp / "bin/pkzip", 0},
      {"MIXED.EXE", "", 2},  // lower-cased, so "Mixed" is not it
      {"PKZIP", "", 2},      // only a DOS extension is dropped
      {"D:\\BBS\\DSZ.COM ", tmp / "d/BBS/dsz", 0},
      {"d:\\bbs\\dsz", tmp / "d/BBS/dsz", 0},
      {"here", tmp / "cur/here", 0},      // the empty entry is the current directory
      {"rel", tmp / "cur/tools/rel", 0},  // a relative entry starts there too
      {"plain", "", 5},                   // there, but not executable
      {"nothing", "", 2},
      {"D:\\BBS\\NONE.EXE", "", 2},
      {"", "", 2},
      {"   ", "", 2},
  };
  for (const Case& c : cases) {
    ProgramLookup lookup = FindProgram(paths, c.program, search);
    EXPECT_EQ(lookup.error, c.error) << "'" << c.program << "'";
    EXPECT_EQ(lookup.hostPath, c.found) << "'" << c.program << "'";
  }
}

class HostExecTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FileExists(kProbe)) << kProbe; }
  TempDir tmp;
  HostDosPaths paths{tmp.path()};
  int lineFd = -1;
  std::unique_ptr<DosExec> exec =
      CreateHostDosExec(paths, ReadSettings(environ).searchPath, [this] { return lineFd; });
};

TEST_F(HostExecTest, ExitCodesOfTheLastChild) {
  EXPECT_EQ(exec->LastExitCode(), 0);
  EXPECT_EQ(exec->LastEnding(), ChildEnding::kNormal);
  constexpr ChildEnding kNormal = ChildEnding::kNormal;
  struct Case {
    std::string program;
    std::string tail;
    int result;
    int exitCode;
    ChildEnding ending;
  };
  const Case cases[] = {
      {"/bin/false", "", 0, 1, kNormal},
      {"/bin/true", "", 0, 0, kNormal},
      {kProbe, "--exit 7", 0, 7, kNormal},
      {kProbe, "--exit 300", 0, 300 & 0xFF, kNormal},
      // Ended by a signal: a failure, and broken off, even where the number could be an exit.
      {kProbe, "--signal 15", 0, 128 + 15, ChildEnding::kBroken},
      {kProbe, "--exit 143", 0, 143, kNormal},
      {kProbe, "--signal 9", 0, 128 + 9, ChildEnding::kBroken},
      {"/bin/true", "", 0, 0, kNormal},
      // Not started after a success: the earlier child's 0 must not stand.
      {"NOSUCHPROGRAM.EXE", "", 2, 255, ChildEnding::kNotStarted},
      {"/bin/true", "", 0, 0, kNormal},
      {tmp / "nothing-here", "", 2, 255, ChildEnding::kNotStarted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exec->Execute(c.program, c.tail, ChildStdio::kConsole), c.result) << c.program;
    EXPECT_EQ(exec->LastExitCode(), c.exitCode) << c.program << " " << c.tail;
    EXPECT_EQ(exec->LastEnding(), c.ending) << c.program << " " << c.tail;
  }
}

TEST_F(HostExecTest, NotExecutableIsAccessDenied) {
  WriteFileBytes(tmp / "data", "not a program");
  ::chmod((tmp / "data").c_str(), 0644);
  exec->Execute("/bin/true", "", ChildStdio::kConsole);
  EXPECT_EQ(exec->Execute(tmp / "data", "", ChildStdio::kConsole), DosNumber(kDosAccessDenied));
  EXPECT_EQ(exec->LastExitCode(), kNotStartedExitCode);
}

TEST_F(HostExecTest, ArgumentsReachTheChildLiterallyWithoutAShell) {
  const std::string report = tmp / "report";
  const std::string tail =
      "--out " + report + " a;b $(touch${IFS}pwned) `touch${IFS}pwned2` 'q' \"d\" * > x | y && z";
  ASSERT_EQ(exec->Execute(kProbe, tail, ChildStdio::kConsole), 0);
  EXPECT_EQ(exec->LastExitCode(), 0);
  std::string text = ReadFileBytes(report);
  std::vector<std::string> expected{"--out",
                                    report,
                                    "a;b",
                                    "$(touch${IFS}pwned)",
                                    "`touch${IFS}pwned2`",
                                    "'q'",
                                    "\"d\"",
                                    "*",
                                    ">",
                                    "x",
                                    "|",
                                    "y",
                                    "&&",
                                    "z"};
  EXPECT_EQ(ReportArgs(text), expected);
  EXPECT_FALSE(FileExists(tmp / "pwned"));
  EXPECT_FALSE(FileExists(tmp / "pwned2"));
  EXPECT_FALSE(FileExists(tmp / "x"));
  // The child runs in the door's current directory.
  EXPECT_EQ(std::filesystem::canonical(ReportCwd(text)), std::filesystem::canonical(tmp.path()));
}

TEST_F(HostExecTest, DosPathsInTheTailAndTheProgramAreResolved) {
  std::filesystem::create_directories(tmp / "drive-d/BIN");
  std::filesystem::copy_file(kProbe, tmp / "drive-d/BIN/probe");
  HostDosPaths mapped(tmp.path());
  mapped.MapDrive('D', tmp / "drive-d");
  auto withDrive = CreateHostDosExec(mapped, ReadSettings(environ).searchPath, [] { return -1; });
  ASSERT_EQ(withDrive->Execute("D:\\BIN\\PROBE.EXE ",
                               "--out D:\\REPORT.TXT -ex D:\\TEMP\\NEWFILES.ZIP NEWFILES.TXT",
                               ChildStdio::kConsole),
            0);
  std::vector<std::string> expected{"--out", tmp / "drive-d/REPORT.TXT", "-ex",
                                    tmp / "drive-d/TEMP/NEWFILES.ZIP", "NEWFILES.TXT"};
  EXPECT_EQ(ReportArgs(ReadFileBytes(tmp / "drive-d/REPORT.TXT")), expected);
}

TEST_F(HostExecTest, ProtocolProgramTalksOnTheCallersLine) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  lineFd = pair[0];
  ::fcntl(lineFd, F_SETFL, ::fcntl(lineFd, F_GETFL) | O_NONBLOCK);
  const char hello[] = "hello from the caller\n";
  ASSERT_EQ(::write(pair[1], hello, sizeof hello - 1), static_cast<ssize_t>(sizeof hello - 1));
  ASSERT_EQ(exec->Execute(kProbe, "--echo --out " + (tmp / "r"), ChildStdio::kCallerLine), 0);
  EXPECT_EQ(exec->LastExitCode(), 0);
  char buffer[256] = {};
  ssize_t n = ::read(pair[1], buffer, sizeof buffer - 1);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0),
            "echo=hello from the caller\n");
  // The door's own way of reading the line is put back.
  EXPECT_NE(::fcntl(lineFd, F_GETFL) & O_NONBLOCK, 0);
  ::close(pair[0]);
  ::close(pair[1]);
}

// A child leads a process group of its own, and what it leaves behind in its group (a helper
// started in the background, one that ignores the hang-up too) has ended by the time Execute
// returns, on the caller's line and off it.
TEST_F(HostExecTest, WhatAChildLeavesBehindEndsWithIt) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const struct {
    const char* what;
    const char* helper;
    ChildStdio stdio;
  } cases[] = {
      {"on the line", "sleep 300 &", ChildStdio::kCallerLine},
      {"off the line", "sleep 300 &", ChildStdio::kConsole},
      {"deaf to the hang-up", "(trap '' HUP; exec sleep 300) &", ChildStdio::kCallerLine},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(tmp / "LEFT");
    WriteFileBytes(tmp / "wrapper", std::string("#!/bin/sh\n") + c.helper +
                                        "\necho \"$!\" > LEFT\n"
                                        "cut -d' ' -f5,6 /proc/$$/stat > GROUP\n"
                                        "echo \"$$\" >> GROUP\nexit 0\n");
    ::chmod((tmp / "wrapper").c_str(), 0755);
    lineFd = c.stdio == ChildStdio::kCallerLine ? pair[0] : -1;
    ASSERT_EQ(exec->Execute(tmp / "wrapper", "", c.stdio), 0) << c.what;
    EXPECT_EQ(exec->LastExitCode(), 0) << c.what;
    const pid_t left = static_cast<pid_t>(std::stol(ReadFileBytes(tmp / "LEFT")));
    EXPECT_TRUE(testing::ProcessGone(left)) << c.what << ": the helper outlived the child";
    // "group session\nshell": the shell leads its group, and on the line its session too.
    std::istringstream group(ReadFileBytes(tmp / "GROUP"));
    long groupId = 0, sessionId = 0, shell = 0;
    group >> groupId >> sessionId >> shell;
    EXPECT_EQ(groupId, shell) << c.what;
    if (c.stdio == ChildStdio::kCallerLine) {
      EXPECT_EQ(sessionId, shell) << c.what;
    }
  }
  ::close(pair[0]);
  ::close(pair[1]);
}

// A child on the door's own terminal (no terminal of the door's to give it) is that
// terminal's foreground while it runs, as from a shell: ^C typed there ends it, and the door
// has the terminal back afterwards.
TEST_F(HostExecTest, AChildOnTheDoorsOwnTerminalIsItsForeground) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  const std::string report = tmp / "report";
  pid_t door = ::fork();
  if (door == 0) {
    // The door as a SysOp starts it from a shell: the terminal its controlling one.
    ::setsid();
    int fd = ::open(slave.c_str(), O_RDWR);
    if (fd < 0) ::_exit(120);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    auto own = CreateHostDosExec(paths, ReadSettings(environ).searchPath, [] { return -1; });
    own->Execute(kProbe, "--out " + report + " --hang", ChildStdio::kConsole);
    const bool back = ::tcgetpgrp(0) == ::getpgrp();
    ::_exit(back ? own->LastExitCode() : 121);
  }
  ASSERT_GT(door, 0);
  bool started = false;
  for (int i = 0; i < 500 && !started; ++i) {
    started = FileExists(report) && ReadFileBytes(report).find("pid=") != std::string::npos;
    if (!started) ::usleep(10'000);
  }
  EXPECT_TRUE(started);
  const char interrupt = 3;
  ASSERT_EQ(::write(master, &interrupt, 1), 1);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = ::waitpid(door, &status, WNOHANG);
    if (done == 0) ::usleep(10'000);
  }
  if (done == 0) {
    // The child is the test's to end then, and the door.
    const std::string text = FileExists(report) ? ReadFileBytes(report) : "";
    const std::size_t at = text.rfind("pid=");
    if (at != std::string::npos)
      ::kill(static_cast<pid_t>(std::stol(text.substr(at + 4))), SIGKILL);
    ::kill(door, SIGKILL);
    ::waitpid(door, &status, 0);
  }
  EXPECT_EQ(done, door) << "^C did not reach the child";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kSignalExitBase + SIGINT);
  ::close(master);
}

// A local program's output never reaches the caller, even when the door's standard output is
// the caller's line; without a line it goes to the door's standard output.
TEST_F(HostExecTest, LocalProgramOutputStaysOffTheCallersLine) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  int savedOut = ::dup(1);
  ::dup2(pipeFds[1], 1);
  lineFd = 1;
  int withLine = exec->Execute(kProbe, "first", ChildStdio::kConsole);
  lineFd = -1;
  int withoutLine = exec->Execute(kProbe, "second", ChildStdio::kConsole);
  ::dup2(savedOut, 1);
  ::close(savedOut);
  ::close(pipeFds[1]);
  std::string got;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) got.append(buffer, n);
  ::close(pipeFds[0]);
  EXPECT_EQ(withLine, 0);
  EXPECT_EQ(withoutLine, 0);
  EXPECT_EQ(ReportArgs(got), std::vector<std::string>{"second"});
}

TEST(HostExecDrives, CurrentDriveAndFreeSpace) {
  TempDir tmp;
  std::filesystem::create_directories(tmp / "c/doors/tovran");
  HostDosPaths paths(tmp / "c/doors/tovran");
  auto exec = CreateHostDosExec(paths, ReadSettings(environ).searchPath, [] { return -1; });
  // No drive holds the current directory: the door's drive is C.
  EXPECT_EQ(exec->CurrentDrive(), 'C');
  paths.MapDrive('E', tmp / "c");
  EXPECT_EQ(exec->CurrentDrive(), 'E');
  paths.MapDrive('F', tmp / "c/doors");
  EXPECT_EQ(exec->CurrentDrive(), 'F');
  paths.MapDrive('G', tmp / "missing");
  EXPECT_GT(exec->FreeSpace(0), 0);
  // Drive 0 is the current drive, F. Other programs write to the same disk between the two
  // readings, so they agree only to within what those writes could take.
  EXPECT_LT(std::llabs(exec->FreeSpace(0) - exec->FreeSpace('F' - 'A' + 1)), 1LL << 30);
  EXPECT_GT(exec->FreeSpace('E' - 'A' + 1), 0);
  EXPECT_EQ(exec->FreeSpace('G' - 'A' + 1), -1);
  EXPECT_EQ(exec->FreeSpace(27), -1);
  EXPECT_EQ(exec->FreeSpace(-1), -1);
}

TEST(HostExecMemory, ResizeIsAnswered) {
  TempDir tmp;
  HostDosPaths paths(tmp.path());
  auto exec = CreateHostDosExec(paths, ReadSettings(environ).searchPath, [] { return -1; });
  std::uint32_t block = exec->MemoryBlockParagraphs();
  EXPECT_GT(block, 0u);
  EXPECT_EQ(exec->ResizeMemory(0x800), 0);
  EXPECT_EQ(exec->MemoryBlockParagraphs(), 0x800u);
  EXPECT_EQ(exec->ResizeMemory(block), 0);
  EXPECT_EQ(exec->MemoryBlockParagraphs(), block);
}

}  // namespace
}  // namespace tovran
