// The drop files of the BBSes in use: DOOR32.SYS, DOOR.SYS and DORINFOn.DEF read line by line
// (with either line end, short or whole), and the caller found in users.dat by the name they
// give, the record number they give being only a shortcut.
#include "door/caller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/door_config.h"
#include "config/drop_file.h"
#include "support/door_run.h"

namespace tovran::testing {
namespace {

// A DOOR.SYS of the 52-line layout with the given lines set (numbered from 1), the others
// empty, every line ended with CR LF.
std::string DoorSys(const std::vector<std::pair<int, std::string>>& set, int lineCount = 52) {
  std::vector<std::string> lines(static_cast<std::size_t>(lineCount));
  for (const auto& [number, text] : set) lines[static_cast<std::size_t>(number - 1)] = text;
  return CrLfLines(lines);
}

std::string Lf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

struct DropCase {
  const char* says;
  const char* fileName;
  std::string bytes;
  int comPort;
  std::uint16_t rate;
  int handle;  // -1: none
  int node;    // 0: none
  int userNumber;
  const char* callerName;
};

TEST(ReadDropFile, EachLayoutGivesPortRateHandleNodeRecordAndName) {
  const std::string door32 =
      "2\r\n7\r\n38400\r\nMystic 1.12\r\n1\r\nJohn Smith\r\nJohnny\r\n255\r\n60\r\n1\r\n3\r\n";
  const std::string doorSys = DoorSys({{1, "COM2:"},
                                       {2, "19200"},
                                       {3, "8"},
                                       {4, "5"},
                                       {5, "19200"},
                                       {10, "John Smith"},
                                       {11, "Springfield"},
                                       {26, "4"},
                                       {36, "Johnny"}});
  const DropCase kCases[] = {
      {"DOOR32.SYS with CR LF, a telnet socket", "DOOR32.SYS", door32, 1, 38400, 7, 3, 1, "JOHNNY"},
      {"the same with LF ends, named in lower case", "door32.sys", Lf(door32), 1, 38400, 7, 3, 1,
       "JOHNNY"},
      {"DOOR32.SYS of a serial line, no alias: the real name", "Door32.Sys",
       "1\n5\n2400\nSBBS\n12\nJane Roe\n\n20\n30\n1\n12\n", 1, 2400, 5, 12, 12, "JANE ROE"},
      {"DOOR32.SYS of a local call: no line, no handle", "DOOR32.SYS",
       "0\r\n0\r\n0\r\nMystic\r\n1\r\nJohn Smith\r\n\r\n255\r\n60\r\n1\r\n1\r\n", 0, 0, -1, 1, 1,
       "JOHN SMITH"},
      {"DOOR32.SYS cut after its rate: the rest empty", "DOOR32.SYS", "2\r\n9\r\n115200\r\n", 1, 0,
       9, 0, 0, ""},
      {"DOOR32.SYS whose handle and numbers are no numbers", "DOOR32.SYS",
       "2\r\nsock\r\n38400\r\nX\r\nfirst\r\nJohn Smith\r\n \r\n\r\n\r\n\r\nnode 2\r\n", 1, 38400,
       -1, 0, 0, "JOHN SMITH"},
      {"DOOR.SYS with CR LF: the alias of line 36", "DOOR.SYS", doorSys, 2, 19200, -1, 5, 4,
       "JOHNNY"},
      {"DOOR.SYS with LF ends and no alias: line 10", "door.sys",
       Lf(DoorSys({{1, "COM1:"}, {2, "38400"}, {4, "2"}, {10, "Jane Roe"}, {26, "7"}})), 1, 38400,
       -1, 2, 7, "JANE ROE"},
      {"DOOR.SYS of the 31-line layout: no alias line at all", "DOOR.SYS",
       DoorSys({{1, "COM1:"}, {2, "2400"}, {4, "1"}, {10, "Jane Roe"}, {26, "3"}}, 31), 1, 2400, -1,
       1, 3, "JANE ROE"},
      {"DOOR.SYS of a local call", "DOOR.SYS",
       DoorSys({{1, "COM0:"}, {2, "0"}, {4, "1"}, {10, "Jane Roe"}}), 0, 0, -1, 1, 0, "JANE ROE"},
      {"DORINFO1.DEF with the rate as BBSes write it", "DORINFO1.DEF",
       "BBS\r\nSYSOP\r\nNAME\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\n", 1, 38400, -1,
       0, 0, "JOHN SMITH"},
      {"DORINFO with LF ends", "DORINFO3.DEF", "BBS\nSYSOP\nNAME\nCOM2\n2400\n0\njane\nroe\n", 2,
       2400, -1, 0, 0, "JANE ROE"},
      {"any other name is read as DORINFO", "CALLER.TXT",
       "BBS\r\nSYSOP\r\nNAME\r\nCOM3\r\n9600 BAUD\r\n0\r\nJOHN\r\n\r\n", 3, 9600, -1, 0, 0, "JOHN"},
      {"a name that only ends in DOOR32.SYS is a DORINFO too", "XDOOR32.SYS",
       "2\r\n7\r\n38400\r\nCOM4\r\n1200\r\n\r\nJOHN\r\nSMITH\r\n", 4, 1200, -1, 0, 0, "JOHN SMITH"},
  };
  for (const DropCase& c : kCases) {
    SCOPED_TRACE(c.says);
    DoorOnFake f;
    WriteFileBytes(f.dir / c.fileName, c.bytes);
    f.door.config.DropFilePath = c.fileName;
    OpenDropFile(f.door);
    ReadDropFile(f.door, DropFilePart::kPortAndRate);
    EXPECT_EQ(f.door.state.ComPort, c.comPort);
    EXPECT_EQ(LineRateFromText(f.door.state.LineRateText.View()), c.rate);
    EXPECT_EQ(f.door.state.DropLineHandle, c.handle);
    // The handle is handed to the host as the line of the port, before the port is opened.
    std::vector<std::pair<int, int>> offers;
    if (c.handle >= 0) offers.emplace_back(c.comPort - 1, c.handle);
    EXPECT_EQ(f.fake.handoff.offers, offers);
    ReadDropFile(f.door, DropFilePart::kCallerName);
    EXPECT_FALSE(f.door.files.dropFile.IsOpen());
    EXPECT_EQ(f.door.state.DropNode, c.node);
    EXPECT_EQ(f.door.state.DropUserNumber, c.userNumber);
    EXPECT_EQ(f.door.state.CallerName.Str(), c.callerName);
  }
}

TEST(ReadDropFile, TheCommandLinesDropFileReplacesLineFive) {
  DoorOnFake f;
  std::filesystem::create_directories(f.dir / "node7");
  WriteFileBytes(f.dir / "node7/door32.sys", "2\n4\n38400\nX\n1\nJohn Smith\n\n\n\n\n7\n");
  f.door.config.DropFilePath = "DORINFO1.DEF";  // not there: it must not be opened
  f.door.state.DropFileOption = f.dir / "node7/door32.sys";
  OpenDropFile(f.door);
  ReadDropFile(f.door, DropFilePart::kPortAndRate);
  ReadDropFile(f.door, DropFilePart::kCallerName);
  EXPECT_EQ(f.door.state.DropLineHandle, 4);
  EXPECT_EQ(f.door.state.DropNode, 7);
  EXPECT_EQ(f.door.state.CallerName.Str(), "JOHN SMITH");
}

// users.dat: record 1 JOHN SMITH, record 2 JOHNNY (record 0 is the BBS's own); the drop file
// DOOR32.SYS.
void BoardWithJohnny(DoorRun& run, const std::string& door32) {
  FixtureUser johnny = run.fixture.bbs.users[0];
  johnny.userName = "JOHNNY";
  johnny.location = "Johnny's Place";
  run.fixture.bbs.users.push_back(johnny);
  run.fixture.config.dropFilePath = "DOOR32.SYS";
  run.fixture.writeDropFile = false;
  run.WriteFiles();
  WriteFileBytes(run.dir / "DOOR32.SYS", door32);
  run.CallerTypes("Q", 2000);
}

std::string Door32(const std::string& record, const std::string& realName,
                   const std::string& alias) {
  return "2\r\n0\r\n38400\r\nBBS\r\n" + record + "\r\n" + realName + "\r\n" + alias +
         "\r\n100\r\n60\r\n1\r\n1\r\n";
}

TEST(FindCaller, TheRecordNumberIsAShortcutThatMustAgreeWithTheName) {
  const struct {
    const char* says;
    std::string door32;
    int exitCode;
    int userNumber;
  } kCases[] = {
      {"the record number of the alias", Door32("2", "John Smith", "Johnny"), 0, 2},
      {"a record number of another user: the name decides", Door32("1", "John Smith", "Johnny"), 0,
       2},
      {"a record number past the end of users.dat", Door32("99", "John Smith", "Johnny"), 0, 2},
      {"record number 0 is never a caller's", Door32("0", "JOHNNY", ""), 0, 2},
      {"no record number", Door32("", "John Smith", ""), 0, 1},
      // The real name is in users.dat and the record number is his, but the alias decides.
      {"an alias that is not in users.dat", Door32("1", "John Smith", "Nobody"), 100, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.says);
    DoorRun run;
    BoardWithJohnny(run, c.door32);
    EXPECT_EQ(run.Run(), c.exitCode);
    EXPECT_EQ(run.door().state.UserNumber, c.userNumber);
    EXPECT_EQ(run.Sent().find("Johnny's Place") != std::string::npos, c.userNumber == 2);
  }
}

TEST(FindCaller, TheRecordNumberPicksAmongUsersOfOneName) {
  // Records 1 and 2 both carry JOHN SMITH: the search takes 1, the drop file's number 2.
  for (int record : {1, 2}) {
    DoorRun run;
    FixtureUser twin = run.fixture.bbs.users[0];
    twin.location = "The Twin";
    run.fixture.bbs.users.push_back(twin);
    run.fixture.config.dropFilePath = "DOOR32.SYS";
    run.fixture.writeDropFile = false;
    run.WriteFiles();
    WriteFileBytes(run.dir / "DOOR32.SYS", Door32(std::to_string(record), "John Smith", ""));
    run.CallerTypes("Q", 2000);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.door().state.UserNumber, record);
    EXPECT_EQ(run.Sent().find("The Twin") != std::string::npos, record == 2);
  }
}

}  // namespace
}  // namespace tovran::testing
