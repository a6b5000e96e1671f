// What the door tells the SysOp when a run goes wrong, as he sees it on standard error of a
// headless run: the error line with its exit code, and the lines that say what to fix.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/caller_line.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"
#include "support/with_dir.h"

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
  // Texts the call log must hold, "DIR" the board's folder.
  std::vector<std::string> logs = {};
  // Changes the written board (its folder given).
  std::function<void(const std::string&)> after = nullptr;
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

// A board whose SysOp listing finds every file (no archiver).
std::function<void(FixtureSet&)> SysOpListing() {
  return [](FixtureSet& f) {
    SysOpCfg sysop;
    sysop.bbsPath = "RG\\";
    f.sysopConfig = sysop;
  };
}

// The call on COM1 (the table's other calls are local ones).
void OnComOne(FixtureSet& f) {
  f.drop.portLine = "COM1";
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
      {"a local call with no console to take it",
       nullptr,
       {},
       0,
       {"tovran: a local call (COM0) and no local console to take it: the run ends\n"},
       true,
       {},
       {"closed down: a local call with no local console"}},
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
       {"tovran: cannot run nosuchzip: not found in PATH (/usr/bin:/bin)\n",
        "Runtime error 2 (file not found): ALL.ZIP\nthe archiver made no archive: cannot run "
        "nosuchzip: not found in PATH (/usr/bin:/bin)\n"},
       true,
       {"/S"},
       {"archiver: cannot run nosuchzip: not found in PATH (/usr/bin:/bin)"}},
      {"archiver that fails: its exit code and its last words in the log",
       SysOpArchiver("DIR/fail.sh"),
       {},
       2,
       {"Runtime error 2 (file not found): ALL.ZIP\nthe archiver made no archive: DIR/fail.sh -q "
        "ALL.ZIP NEWFILES.TXT, exit code 12; it said: zip error: Nothing to do!\n"},
       true,
       {"/S"},
       {"archiver: DIR/fail.sh -q ALL.ZIP NEWFILES.TXT, exit code 12; it said: zip error: "
        "Nothing to do!"}},
      // The date parameter: one leading character, then MM/DD/YY. Anything else is used as it
      // stands (the run goes on, exit 0), and the SysOp is told.
      {"/S date without its leading -",
       SysOpListing(),
       {},
       0,
       {"tovran: /S date \"12/15/94\" has no leading -: the door drops the \"1\" and lists from "
        "02/15/94\n"},
       true,
       {"/S", "12/15/94"},
       {"/S date \"12/15/94\" has no leading -"}},
      {"/S date with no such month or day",
       SysOpListing(),
       {},
       0,
       {"tovran: /S date \"-13/45/94\" is not -MM/DD/YY: the door reads \"13/45/94\", no date: "
        "all or no files may be listed\n"},
       true,
       {"/S", "-13/45/94"}},
      {"/S date with a four-digit year",
       SysOpListing(),
       {},
       0,
       {"tovran: /S date \"-06/15/1994\" is not -MM/DD/YY: the door reads \"06/15/1994\", no "
        "date"},
       true,
       {"/S", "-06/15/1994"}},
      {"/S date written year first",
       SysOpListing(),
       {},
       0,
       {"tovran: /S date \"-2024-06-15\" is not -MM/DD/YY: the door reads \"2024-06-15\", no "
        "date"},
       true,
       {"/S", "-2024-06-15"}},
      {"/S that finds no file",
       SysOpListing(),
       {},
       0,
       {"tovran: no files since 12/31/99: no listing made, and an archive from before is left "
        "as it was\n"},
       true,
       {"/S", "-12/31/99"},
       {"no files since 12/31/99"}},
      {"/S whose listing's drive is full: the path named once, and the reason",
       [](FixtureSet& f) {
         SysOpCfg sysop;
         sysop.bbsPath = "RG\\";
         sysop.listingPath = "/dev/full";
         f.sysopConfig = sysop;
       },
       {},
       101,
       {"Runtime error 101 (disk write error): /DEV/FULL\nno space left on its drive\n"
        "/DEV/FULL is /dev/full here\n"},
       true,
       {"/S"}},
      {"an area with more records than the door can count",
       SysOpListing(),
       {},
       201,
       {"Runtime error 201 (range check error): RG\\DATA\\GENERAL.DIR\n"
        "it holds 40000 file records, more than the 32767 an area can have\n"
        "RG\\DATA\\GENERAL.DIR is DIR/RG/DATA/GENERAL.DIR here"},
       true,
       {"/S"},
       {},
       [](const std::string& root) {
         WriteFileBytes(root + "/RG/DATA/GENERAL.DIR", std::string(40000 * 146, '\0'));
       }},
      // What the check of the setup finds opens the call log; the run goes on as the door
      // reads the file.
      {"a trailing blank on a count line",
       [](FixtureSet& f) {
         SysOpListing()(f);
         f.sysopConfig->excluded = {"GENERAL"};
       },
       {},
       0,
       {},
       true,
       {"/S"},
       {"setup: tovranno.cfg line 7: \"1 \" is not a clean number (a trailing blank): the door "
        "reads 0 excluded areas, so every area is listed\n",
        "listing DIR/NEWFILES.TXT: 1 file(s)"},
       [](const std::string& root) {
         std::string cfg = ReadFileBytes(root + "/tovranno.cfg");
         const std::string line7 = "\r\n1\r\nGENERAL\r\n";
         ASSERT_NE(cfg.find(line7), std::string::npos) << cfg;
         cfg.replace(cfg.find(line7), line7.size(), "\r\n1 \r\nGENERAL\r\n");
         WriteFileBytes(root + "/tovranno.cfg", cfg);
       }},
      // A call with nobody at a console whose line cannot be had ends at once (exit 0, as a
      // call that ends at the key limit), saying why.
      {"headless call whose line cannot be opened",
       OnComOne,
       {{"TOVRAN_COM1", "DIR/no-such-tty"}},
       0,
       {"tovran: COM1: TOVRAN_COM1=DIR/no-such-tty cannot be opened: No such file or directory; "
        "with no local console either, the run ends\n"},
       true,
       {},
       {"closed down: the caller's line cannot be opened"}},
      {"descriptor line open for reading only",
       OnComOne,
       {{"TOVRAN_COM1", "fd:0"}},
       0,
       {"tovran: COM1: TOVRAN_COM1=fd:0 cannot be opened: descriptor 0 is open for reading "
        "only; a caller's line must be open for reading and writing; with no local console "
        "either, the run ends\n"}},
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
    if (c.after) c.after(root);
    WriteFileBytes(root + "/zip.sh", "#!/bin/sh\nexit 0\n");  // not executable: mode 644
    WriteFileBytes(root + "/fail.sh",
                   "#!/bin/sh\necho 'adding: nothing'\necho\n"
                   "echo 'zip error: Nothing to do!'\nexit 12\n");
    std::filesystem::permissions(root + "/fail.sh", std::filesystem::perms::owner_all);
    std::map<std::string, std::string> settings{{"TOVRAN_COM1", ""}, {"TOVRAN_DRIVE_C", ""}};
    settings["TOVRAN_LOG"] = root + "/calls.log";
    for (const auto& [name, value] : c.settings) settings[name] = WithDir(value, root);
    CapturedRun run = RunCaptured(TOVRAN_BINARY, c.args, root, settings);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err;
    for (const std::string& text : c.says) {
      EXPECT_NE(run.err.find(WithDir(text, root)), std::string::npos)
          << c.name << ": " << WithDir(text, root) << "\n"
          << run.err;
    }
    const std::string log =
        FileExists(root + "/calls.log") ? ReadFileBytes(root + "/calls.log") : std::string();
    for (const std::string& text : c.logs) {
      EXPECT_NE(log.find(WithDir(text, root)), std::string::npos)
          << c.name << ": " << WithDir(text, root) << "\n"
          << log;
    }
  }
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
  std::optional<std::string> pass = ListEverything(pty);
  ASSERT_TRUE(pass.has_value()) << door.Log();
  const std::string& shown = *pass;
  EXPECT_NE(shown.find(" Transfer Failed..."), std::string::npos) << shown;
  EXPECT_NE(shown.find("ry Transfer of "), std::string::npos) << shown;
  pty.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.Log().find("tovran: cannot run nosuchsz: not found in PATH ("), std::string::npos)
      << door.Log();
}

// A protocol program that fails: the call log has the program with the arguments it got, its
// exit code and the last line it wrote on its error stream, which still reaches the door's.
TEST(SysOpMessages, AFailingProtocolsLastWordsGoToTheLog) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  FixtureSet set = CallerFixture();
  set.config.protocols = {"Z,Zmodem," + root + "/failsz.sh %F"};
  WriteFixtureSet(set, root);
  WriteFileBytes(root + "/failsz.sh",
                 "#!/bin/sh\necho 'sz 0.12.20' >&2\necho 'sz: caller cancelled' >&2\nexit 3\n");
  std::filesystem::permissions(root + "/failsz.sh", std::filesystem::perms::owner_all);
  PtyPair pty;
  std::map<std::string, std::string> settings = DriveSettings(set, root);
  settings["TOVRAN_COM1"] = pty.slavePath();
  settings["TOVRAN_LOG"] = root + "/calls.log";
  DoorProcess door(TOVRAN_BINARY, root, settings);
  std::optional<std::string> pass = ListEverything(pty);
  ASSERT_TRUE(pass.has_value()) << door.Log();
  const std::string& shown = *pass;
  EXPECT_NE(shown.find(" Transfer Failed..."), std::string::npos) << shown;
  pty.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
  const std::string log = ReadFileBytes(root + "/calls.log");
  EXPECT_NE(log.find("protocol Zmodem: " + root +
                     "/failsz.sh NEWFILES.ZIP, exit code 3; it said: sz: caller cancelled\n"),
            std::string::npos)
      << log;
  EXPECT_NE(door.Log().find("sz: caller cancelled\n"), std::string::npos) << door.Log();
}

}  // namespace
}  // namespace tovran
