// What the door tells the SysOp when a run goes wrong, as he sees it on standard error of a
// headless run: the error line with its exit code, and the lines that say what to fix.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/caller_line.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

struct MessageCase {
  const char* name;
  // Changes the default caller's board (a local call) before it is written.
  std::function<void(FixtureSet&)> board;
  // The settings of the run; "DIR" in a value stands for the board's folder.
  std::map<std::string, std::string> settings;
  int exitCode;
  // Texts standard error must hold, "DIR" again the board's folder.
  std::vector<std::string> says;
  bool writeBoard = true;
  std::vector<std::string> args = {};
};

// The SysOp's listing compressed by the archiver program named (DIR: the board's folder).
std::function<void(FixtureSet&)> SysOpArchiver(std::string program) {
  return [program](FixtureSet& f) {
    SysOpCfg sysop;
    sysop.bbsPath = "RG\\";
    sysop.archiveBase = "ALL";
    sysop.archiverLine = "ZIP," + program + " -q";
    f.sysopConfig = sysop;
  };
}

std::string WithDir(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
  return text;
}

TEST(SysOpMessages, SayWhatToFix) {
  const MessageCase kCases[] = {
      {"drive letter without its setting",
       [](FixtureSet& f) { f.config.dropFilePath = "C:\\NODE1\\DORINFO1.DEF"; },
       {},
       3,
       {"Runtime error 3 (path not found): C:\\NODE1\\DORINFO1.DEF\n",
        "C:\\NODE1\\DORINFO1.DEF is /NODE1/DORINFO1.DEF here: TOVRAN_DRIVE_C is not set, so C: "
        "is the host's root\n"}},
      {"*N in the drop file's path and no -N",
       [](FixtureSet& f) { f.config.dropFilePath = "NODE*N\\DOOR32.SYS"; },
       {},
       3,
       {"Runtime error 3 (path not found): tovran.cfg line 5: NODE*N\\DOOR32.SYS\n",
        "*N stands for the node number, and no node number is known: give the door the node "
        "with -N\n"}},
      {"*N in the listing's path and no node anywhere",
       [](FixtureSet& f) { f.config.listingPath = "NODE*N\\NEWFILES.TXT"; },
       {},
       3,
       {"Runtime error 3 (path not found): tovran.cfg line 2: NODE*N\\NEWFILES.TXT\n",
        "*N stands for the node number, and no node number is known: give the door the node "
        "with -N, or a drop file that names it\n"}},
      {"drive letter set to the wrong folder",
       [](FixtureSet& f) { f.config.dropFilePath = "C:\\NODE1\\DORINFO1.DEF"; },
       {{"TOVRAN_DRIVE_C", "DIR/elsewhere"}},
       3,
       {"C:\\NODE1\\DORINFO1.DEF is DIR/elsewhere/NODE1/DORINFO1.DEF here "
        "(TOVRAN_DRIVE_C=DIR/elsewhere)\n"}},
      {"no configuration in the folder",
       nullptr,
       {},
       2,
       {"Runtime error 2 (file not found): tovran.cfg\n",
        "tovran.cfg is DIR/tovran.cfg here (relative to the door's current folder)\n"},
       false},
      {"caller not in users.dat",
       [](FixtureSet& f) {
         f.drop.firstName = "Jane";
         f.drop.lastName = "Roe";
       },
       {},
       100,
       {"Runtime error 100 (disk read error): RG\\DATA\\users.dat\n",
        "caller JANE ROE is not in users.dat\n",
        "RG\\DATA\\users.dat is DIR/RG/DATA/users.dat here (relative to the door's current "
        "folder)\n"}},
      {"archiver that does not exist",
       SysOpArchiver("/nonexistent/zip"),
       {},
       2,
       {"tovran: cannot run /nonexistent/zip: /nonexistent/zip does not exist\n",
        "Runtime error 2 (file not found): ALL.ZIP\n"},
       true,
       {"/S"}},
      {"archiver that is not executable",
       SysOpArchiver("DIR/zip.sh"),
       {},
       2,
       {"tovran: cannot run DIR/zip.sh: DIR/zip.sh, but not executable\n"},
       true,
       {"/S"}},
      {"archiver not in the search path",
       SysOpArchiver("nosuchzip"),
       {{"PATH", "/usr/bin:/bin"}},
       2,
       {"tovran: cannot run nosuchzip: not found in PATH (/usr/bin:/bin)\n"},
       true,
       {"/S"}},
  };
  for (const MessageCase& c : kCases) {
    TempDir dir;
    const std::string root = std::filesystem::canonical(dir.path()).string();
    FixtureSet set = CallerFixture();
    set.drop.portLine = "COM0";
    if (c.board) c.board(set);
    if (set.sysopConfig)
      set.sysopConfig->archiverLine = WithDir(set.sysopConfig->archiverLine, root);
    if (c.writeBoard) WriteFixtureSet(set, root);
    WriteFileBytes(root + "/zip.sh", "#!/bin/sh\nexit 0\n");  // not executable: mode 644
    std::map<std::string, std::string> settings{{"TOVRAN_COM1", ""}, {"TOVRAN_DRIVE_C", ""}};
    for (const auto& [name, value] : c.settings) settings[name] = WithDir(value, root);
    CapturedRun run = RunCaptured(TOVRAN_BINARY, c.args, root, settings);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err;
    for (const std::string& text : c.says) {
      EXPECT_NE(run.err.find(WithDir(text, root)), std::string::npos)
          << c.name << ": " << WithDir(text, root) << "\n"
          << run.err;
    }
  }
}

// A caller's line that cannot be opened is named with the reason; the run goes on as a local
// one (here it is stopped from outside, as nobody is at the console).
TEST(SysOpMessages, LineThatCannotBeOpenedIsNamedAndTheRunGoesOnLocally) {
  TempDir dir;
  FixtureSet set = CallerFixture();
  WriteFixtureSet(set, dir.path());
  const std::string device = dir / "no-such-tty";
  DoorProcess door(TOVRAN_BINARY, dir.path(), {{"TOVRAN_COM1", device}});
  const std::string expected = "tovran: COM1: TOVRAN_COM1=" + device +
                               " cannot be opened: No such file or directory; the call goes on "
                               "at the local console only\n";
  for (int i = 0; i < 500 && door.Log().find(expected) == std::string::npos; ++i)
    ::poll(nullptr, 0, 10);
  EXPECT_NE(door.Log().find(expected), std::string::npos) << door.Log();
  EXPECT_FALSE(door.WaitForExit(200).has_value()) << "the run goes on";
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitForExit(), 0) << door.Log();
}

// A protocol program that is not there: the SysOp is told which and where it was looked for,
// and the caller gets the failed transfer with its prompt, as with any protocol that fails.
TEST(SysOpMessages, MissingProtocolIsNamedAndTheTransferFails) {
  TempDir dir;
  FixtureSet set = CallerFixture();
  set.config.protocols = {"Z,Zmodem,nosuchsz %F"};
  WriteFixtureSet(set, dir.path());
  PtyPair pty;
  std::map<std::string, std::string> settings = DriveSettings(set, dir.path());
  settings["TOVRAN_COM1"] = pty.slavePath();
  DoorProcess door(TOVRAN_BINARY, dir.path(), settings);
  ASSERT_NE(pty.ReadUntil("uit to BBS :").find("uit to BBS :"), std::string::npos) << door.Log();
  pty.Type("M");
  ASSERT_NE(pty.ReadUntil("to Quit :").find("to Quit :"), std::string::npos);
  pty.Type("A");
  ASSERT_NE(pty.ReadUntil("to Quit :").find("to Quit :"), std::string::npos);
  pty.Type("A");
  std::string shown = pty.ReadUntil("uit to BBS :");
  EXPECT_NE(shown.find(" Transfer Failed..."), std::string::npos) << shown;
  EXPECT_NE(shown.find("ry Transfer of "), std::string::npos) << shown;
  pty.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.Log().find("tovran: cannot run nosuchsz: not found in PATH ("), std::string::npos)
      << door.Log();
}

}  // namespace
}  // namespace tovran
