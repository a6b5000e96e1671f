// Names and paths from outside the door (a drop file, a configuration, a setting) that carry
// control characters reach the SysOp's terminal and the call log written out, never sent: a
// caller cannot set the SysOp's terminal title, clear his screen or cut a log line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board/file_bytes.h"
#include "support/caller_line.h"
#include "support/captured_run.h"

namespace tovran::testing {
namespace {

// DOOR32.SYS of a local call for the alias (its seventh line).
std::string Door32(const std::string& alias) {
  return "0\r\n0\r\n38400\r\nStand-in BBS 1.0\r\n1\r\nJohn Smith\r\n" + alias +
         "\r\n100\r\n60\r\n1\r\n1\r\n";
}

bool HoldsControls(const std::string& text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\n') || b == 0x7F) return true;
  }
  return false;
}

TEST(HostileNames, ControlsInOutsideTextAreWrittenOut) {
  const struct {
    const char* name;
    const char* dropFile;   // the drop file the door is given (-D), in the board's folder
    std::string dropBytes;  // its bytes; empty: the fixture's own DORINFO1.DEF
    std::string firstName;  // the fixture's DORINFO1.DEF first name, when it is used
    std::string shown;      // how the name is told
    std::map<std::string, std::string> settings;  // more settings
    std::string told;  // another message that must be written out so ("" for none)
  } kCases[] = {
      {"a DOOR32.SYS alias setting the terminal's title and clearing it",
       "DOOR32.SYS",
       Door32("\x1b]0;OWNED\x07\x1b[2J"),
       "",
       "\\x1b]0;OWNED\\x07\\x1b[2J",
       {},
       ""},
      {"a NUL in a DORINFO name",
       "DORINFO1.DEF",
       "",
       std::string("jo\0hn", 5),
       "JO\\x00HN SMITH",
       {},
       ""},
      // 9Bh is a letter of the BBS's character set, never an 8-bit terminal's CSI.
      {"a code page 437 letter that is a C1 control elsewhere",
       "DORINFO1.DEF",
       "",
       "jo\x9b"
       "2Jhn",
       "JO\xc2\xa2"
       "2JHN SMITH",
       {},
       ""},
      {"a setting's path",
       "DORINFO1.DEF",
       "",
       "nobody",
       "NOBODY SMITH",
       {{"TOVRAN_LOG", "DIR/missing\x1b[2J/calls.log"}},
       "TOVRAN_LOG DIR/missing\\x1b[2J/calls.log: No such file or directory"},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    FixtureSet set = CallerFixture();
    if (!c.firstName.empty()) set.drop.firstName = c.firstName;
    WriteFixtureSet(set, dir.path());
    if (!c.dropBytes.empty()) WriteFileBytes(dir / c.dropFile, c.dropBytes);
    std::map<std::string, std::string> settings = DriveSettings(set, dir.path());
    settings["TOVRAN_LOG"] = dir / "calls.log";
    for (auto [name, value] : c.settings) {
      if (std::size_t at = value.find("DIR"); at != std::string::npos)
        value.replace(at, 3, dir.path());
      settings[name] = value;
    }
    CapturedRun run = RunCaptured(TOVRAN_BINARY, {"-D" + dir / c.dropFile}, dir.path(), settings);
    const std::string log = ReadFileBytes(dir / "calls.log");
    EXPECT_NE(run.err.find("caller " + c.shown + " is not in users.dat\n"), std::string::npos)
        << c.name << "\n"
        << run.err;
    EXPECT_FALSE(HoldsControls(run.err)) << c.name << "\n" << run.err;
    EXPECT_FALSE(HoldsControls(log)) << c.name << "\n" << log;
    EXPECT_EQ(run.err.find('\x9b'), std::string::npos) << c.name;
    if (!c.told.empty()) {
      std::string told = c.told;
      told.replace(told.find("DIR"), 3, dir.path());
      EXPECT_NE(run.err.find(told), std::string::npos) << c.name << "\n" << run.err;
    } else {
      EXPECT_NE(
          log.find("I/O stop: Runtime error 100 (disk read error): RG\\DATA\\users.dat; caller " +
                   c.shown + " is not in users.dat;"),
          std::string::npos)
          << c.name << "\n"
          << log;
    }
  }
}

// A configured path that carries controls, in the stop that names it, its hint, and the call
// log; a /S date from the command line in the warning of it.
TEST(HostileNames, AConfiguredPathAndTheSysOpsDateAreWrittenOut) {
  TempDir dir;
  FixtureSet set = CallerFixture();
  SysOpCfg sysop;
  sysop.bbsPath = "RG\\";
  sysop.listingPath = "GONE\x1b[2J\\NEWFILES.TXT";
  set.sysopConfig = sysop;
  WriteFixtureSet(set, dir.path());
  std::map<std::string, std::string> settings = DriveSettings(set, dir.path());
  settings["TOVRAN_LOG"] = dir / "calls.log";
  CapturedRun run = RunCaptured(TOVRAN_BINARY, {"/S", "-\x1b]0;x\x07"}, dir.path(), settings);
  const std::string log = ReadFileBytes(dir / "calls.log");
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("Runtime error 3 (path not found): GONE\\x1b[2J\\NEWFILES.TXT\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("GONE\\x1b[2J\\NEWFILES.TXT is " + dir.path() +
                         "/GONE\\x1b[2J/NEWFILES.TXT here"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("/S date \"-\\x1b]0;x\\x07\" is not -MM/DD/YY"), std::string::npos)
      << run.err;
  EXPECT_NE(log.find("SysOp listing: /S \\x1b]0;x\\x07\n"), std::string::npos) << log;
  EXPECT_FALSE(HoldsControls(run.err)) << run.err;
  EXPECT_FALSE(HoldsControls(log)) << log;
}

}  // namespace
}  // namespace tovran::testing
