// The bbsfixture tool as a SysOp runs it: the BBS files it writes, checked against the BBS's
// record layouts byte for byte, the settings it names, and its errors and exit codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/caller_line.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

using ToolResult = CapturedRun;

// Runs the built tool with args and collects what it prints.
ToolResult RunTool(const std::vector<std::string>& args) {
  return RunCaptured(std::string(TOVRAN_BUILD_DIR) + "/bbsfixture", args);
}

constexpr const char* kDescription = R"(# a board on drive D:
[system]
dataDirectory = D:\BBS\DATA\
acsVSl = 30

[user]
userName = JANE ROE
sl = 40
dsl = 35
calls = 300

[area]
name = "General Files"
fileName = GENERAL
acs = S20
scanFlags = 1 0 0x7f

[file]
fileName = README.TXT
description = Read this first
cts = -2
blocks = 700
date = 06/15/24
extendedIndex = 0
status = 2

[drop]
portLine = COM0
firstName = Jane
lastName = Roe

[config]
bbsPath = D:\BBS\
listingPath = D:\TEMP\NEWFILES.TXT
)";

// A counted text: its length byte, then the characters.
std::string Counted(std::string_view text) {
  return static_cast<char>(text.size()) + std::string(text);
}

void Put(std::string& record, std::size_t at, std::string_view bytes) {
  record.replace(at, bytes.size(), bytes);
}

std::string Le(std::uint32_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

class BbsFixtureTool : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(BbsFixtureTool, WritesTheBoardAndNamesTheDriveSetting) {
  WriteFileBytes(dir / "board.txt", kDescription);
  ToolResult run = RunTool({dir / "board.txt", dir / "out"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string out = std::filesystem::canonical(dir / "out").string();
  EXPECT_NE(run.out.find("\nTOVRAN_DRIVE_D=" + out + "/D\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("TOVRAN_DRIVE_C"), std::string::npos) << run.out;

  // renegade.dat: one record of 9471 bytes, the data directory at 0, acsVSl at 7057.
  std::string system(9471, '\0');
  Put(system, 0, Counted("D:\\BBS\\DATA\\"));
  system[7057] = 30;
  EXPECT_EQ(ReadFileBytes(out + "/D/BBS/renegade.dat"), system);

  // FBASES.dat: one record of 237 bytes: name at 0 (capacity 40), fileName at 41, acs at 164,
  // acs2 at 206.
  std::string base(237, '\0');
  Put(base, 0, Counted("General Files"));
  Put(base, 41, Counted("GENERAL"));
  Put(base, 164, Counted("S20"));
  EXPECT_EQ(ReadFileBytes(out + "/D/BBS/DATA/FBASES.dat"), base);

  // GENERAL.DIR: one record of 146 bytes. 06/15/24 is day 14410 after 01/01/85: 39 years of
  // which 9 leap, 14244 days, then 152 days to June and 14 more.
  std::string file(146, '\0');
  Put(file, 0, Counted("README.TXT"));
  Put(file, 13, Counted("Read this first"));
  Put(file, 74, Le(static_cast<std::uint16_t>(-2), 2));
  Put(file, 79, Le(700, 2));
  Put(file, 129, Le(14410, 2));
  Put(file, 131, Le(0, 4));
  file[135] = 2;
  EXPECT_EQ(ReadFileBytes(out + "/D/BBS/DATA/GENERAL.DIR"), file);
  EXPECT_EQ(ReadFileBytes(out + "/D/BBS/DATA/GENERAL.SCN"), std::string("\x01\x00\x7f", 3));

  // users.dat: record 0 is not the caller; record 1 at byte 1567 is, with his name at 0,
  // calls at 427, sl and dsl at 451 and 452.
  std::string users = ReadFileBytes(out + "/D/BBS/DATA/users.dat");
  ASSERT_EQ(users.size(), 2u * 1567u);
  std::string user = users.substr(1567);
  EXPECT_EQ(user.substr(0, 9), Counted("JANE ROE"));
  EXPECT_EQ(user.substr(427, 2), Le(300, 2));
  EXPECT_EQ(user.substr(451, 2), "\x28\x23");

  // The drop file: the port on line 4, the name on lines 7 and 8.
  std::string drop = ReadFileBytes(out + "/DORINFO1.DEF");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < drop.size();) {
    std::size_t end = drop.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line of the drop file without CR LF";
    lines.push_back(drop.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[3], "COM0");
  EXPECT_EQ(lines[6], "Jane");
  EXPECT_EQ(lines[7], "Roe");

  // tovran.cfg begins with the BBS and listing paths; the listing's folder is there.
  const std::string cfgStart = "D:\\BBS\\\r\nD:\\TEMP\\NEWFILES.TXT\r\n";
  EXPECT_EQ(ReadFileBytes(out + "/tovran.cfg").substr(0, cfgStart.size()), cfgStart);
  EXPECT_TRUE(std::filesystem::is_directory(out + "/D/TEMP"));
}

TEST_F(BbsFixtureTool, ErrorsAndUsage) {
  WriteFileBytes(dir / "bad.txt", "[system]\ndataDirectory = DATA\\\n\n[file]\nfileName = A.TXT\n");
  WriteFileBytes(dir / "badkey.txt", "[area]\nname = Files\ncolour = 3\n");
  WriteFileBytes(dir / "good.txt", "[system]\ndataDirectory = DATA\\\n");
  WriteFileBytes(dir / "badsl.txt", "[user]\nuserName = JANE ROE\n\nsl = 300\n");
  WriteFileBytes(dir / "badansi.txt", "[user]\nansi = maybe\n");
  WriteFileBytes(dir / "baddate.txt",
                 "[area]\nfileName = A\n[file]\n# a comment\ndate = 6/15/94\n");
  WriteFileBytes(dir / "badscan.txt", "[area]\nscanFlags = 1 256\n");
  WriteFileBytes(dir / "badsection.txt", "\n[users]\n");
  WriteFileBytes(dir / "noequals.txt", "[drop]\nportLine COM1\n");
  WriteFileBytes(dir / "afile", "");
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } kCases[] = {
      {{}, 2, "usage: bbsfixture DESCRIPTION.txt OUTPUT_DIR"},
      {{dir / "good.txt"}, 2, "usage:"},
      {{dir / "good.txt", dir / "out", "extra"}, 2, "usage:"},
      {{dir / "missing.txt", dir / "out"}, 1, "cannot read"},
      {{dir / "bad.txt", dir / "out"}, 1, "bad.txt: line 4: a [file] belongs to an [area]"},
      {{dir / "badkey.txt", dir / "out"}, 1, "badkey.txt: line 3: unknown key colour"},
      {{dir / "badsl.txt", dir / "out"}, 1, "badsl.txt: line 4: sl: out of range: 300"},
      {{dir / "badansi.txt", dir / "out"},
       1,
       "badansi.txt: line 2: ansi: expected yes or no, got \"maybe\""},
      {{dir / "baddate.txt", dir / "out"}, 1, "baddate.txt: line 5: date: expected MM/DD/YY"},
      {{dir / "badscan.txt", dir / "out"},
       1,
       "badscan.txt: line 2: scanFlags: not a byte: \"256\""},
      {{dir / "badsection.txt", dir / "out"}, 1, "badsection.txt: line 2: unknown section [users]"},
      {{dir / "noequals.txt", dir / "out"}, 1, "noequals.txt: line 2: expected key = value"},
      {{dir / "good.txt", dir / "afile/out"}, 1, "cannot write the BBS below"},
  };
  for (const auto& c : kCases) {
    ToolResult run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.says;
  }
  // A description with a fault writes nothing.
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  // Asked for, the help goes to standard output and is no error.
  ToolResult help = RunTool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: bbsfixture DESCRIPTION.txt OUTPUT_DIR\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("man bbsfixture"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
}

// The complete description the README shows is a board the door runs on: the tool takes it
// and the SysOp's listing of it is made and compressed.
TEST_F(BbsFixtureTool, TheReadmesExampleIsAWholeBoard) {
  std::string readme = ReadFileBytes(std::string(TOVRAN_SOURCE_DIR) + "/README.md");
  std::size_t from = readme.find("A complete description");
  std::size_t to = readme.find("Every key, with its default");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  std::string description;
  std::size_t at = from;
  while (at < to) {
    std::size_t end = readme.find('\n', at);
    std::string line = readme.substr(at, end - at);
    if (line.rfind("    ", 0) == 0) description += line.substr(4) + "\n";
    at = end + 1;
  }
  WriteFileBytes(dir / "board.txt", description);
  ToolResult run = RunTool({dir / "board.txt", dir / "out"});
  ASSERT_EQ(run.exitCode, 0) << run.err << description;
  const std::string out = std::filesystem::canonical(dir / "out").string();
  EXPECT_NE(run.out.find("TOVRAN_DRIVE_C=" + out + "/C\n"), std::string::npos) << run.out;
  CapturedRun sysop = RunCaptured(TOVRAN_BINARY, {"/S"}, out, {{"TOVRAN_DRIVE_C", out + "/C"}});
  ASSERT_EQ(sysop.exitCode, 0) << sysop.err;
  EXPECT_TRUE(std::filesystem::exists(out + "/C/TEMP/ALLFILES.ZIP"));
  EXPECT_FALSE(std::filesystem::exists(out + "/C/TEMP/ALLFILES.TXT")) << "compressed, then deleted";
}

// A board described with host paths (as a SysOp on Linux writes them): the files land where
// the paths say and the configs name them as written, so the door runs on them as they are.
TEST_F(BbsFixtureTool, PosixPathsGiveABoardTheDoorRunsOnWithoutDriveSettings) {
  const std::string root = std::filesystem::canonical(dir.path()).string();
  const std::string description = "[system]\ndataDirectory = " + root + "/bbs/data/\n" +
                                  "[user]\nuserName = JANE ROE\nlocation = Shelbyville\n"
                                  "[area]\nname = \"General Files\"\nfileName = GENERAL\n"
                                  "[file]\nfileName = README.TXT\ndescription = Read this first\n"
                                  "blocks = 16\ndate = 06/15/94\n"
                                  "[drop]\nportLine = COM1\nfirstName = Jane\nlastName = Roe\n"
                                  "[config]\nbbsPath = " +
                                  root + "/bbs/\n" + "dropFilePath = " + root + "/bbs/DOR1.DEF\n" +
                                  "[sysop]\nbbsPath = " + root + "/bbs/\n" +
                                  "listingPath = " + root + "/l/ALL.TXT\n" +
                                  "headerPath = " + root + "/h.txt\n";
  WriteFileBytes(dir / "board.txt", description);
  WriteFileBytes(dir / "h.txt", "Our files\r\n");
  ToolResult run = RunTool({dir / "board.txt", dir / "out"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("without TOVRAN_DRIVE_ settings"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(root + "/bbs/renegade.dat"));
  EXPECT_TRUE(std::filesystem::exists(root + "/bbs/data/users.dat"));
  EXPECT_TRUE(std::filesystem::exists(root + "/bbs/DOR1.DEF"));
  EXPECT_TRUE(std::filesystem::is_directory(root + "/l"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" + root))
      << "nothing is written below OUTPUT_DIR";

  // The SysOp's listing, with no drive settings at all.
  const std::map<std::string, std::string> noDrives{{"TOVRAN_DRIVE_C", ""}, {"TOVRAN_DRIVE_D", ""}};
  CapturedRun sysop = RunCaptured(TOVRAN_BINARY, {"/S"}, dir / "out", noDrives);
  ASSERT_EQ(sysop.exitCode, 0) << sysop.err;
  std::string listing = ReadFileBytes(root + "/l/ALL.TXT");
  EXPECT_EQ(listing.rfind("\r\n\r\nOur files\r\n", 0), 0u) << listing;
  EXPECT_NE(listing.find("README.TXT"), std::string::npos) << listing;

  // The caller of the drop file, found in users.dat through renegade.dat's data directory.
  PtyPair pty;
  DoorProcess door(TOVRAN_BINARY, dir / "out", {{"TOVRAN_COM1", pty.slavePath()}});
  std::string shown = pty.ReadUntil("uit to BBS :");
  EXPECT_NE(shown.find("JANE ROE"), std::string::npos) << shown << door.Log();
  EXPECT_NE(shown.find("Shelbyville"), std::string::npos) << shown;
  pty.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0) << door.Log();
}

// One configuration for every node: a drop file with *N in its path is written for each node
// described, in the layout its name says, and each node's folders are made; no folder is
// named with the *N itself. The door's check then finds each node's setup in order.
TEST_F(BbsFixtureTool, NodeFoldersGetTheirOwnDropFilesInTheLayoutTheirNameSays) {
  const std::string root = std::filesystem::canonical(dir.path()).string();
  auto board = [&root](const std::string& dropName) {
    return "[system]\ndataDirectory = " + root + "/bbs/data/\n[user]\nuserName = JANE ROE\n" +
           "[area]\nname = General\nfileName = GENERAL\nscanFlags = 1\n" +
           "[drop]\nportLine = COM1\nrateLine = 38400\nfirstName = JANE\nlastName = ROE\n" +
           "handle = 5\nnode = 1\nnode = 2\n[config]\nbbsPath = " + root + "/bbs/\n" +
           "listingPath = " + root + "/door/node*N/NEWFILES.TXT\n" + "dropFilePath = " + root +
           "/door/node*N/" + dropName + "\n" + "archiveBase = " + root + "/door/node*N/NEWFILES\n" +
           "archiver = Z,ZIP,zip -j -q\n";
  };
  WriteFileBytes(dir / "door32.txt", board("DOOR32.SYS"));
  ToolResult run = RunTool({dir / "door32.txt", dir / "out"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(root + "/door/node*N"));
  for (const char* node : {"1", "2"}) {
    SCOPED_TRACE(node);
    const std::string folder = root + "/door/node" + node;
    EXPECT_EQ(ReadFileBytes(folder + "/DOOR32.SYS"),
              std::string("2\r\n5\r\n38400\r\nBBS NAME\r\n0\r\nJANE ROE\r\nJANE ROE\r\n50\r\n") +
                  "60\r\n1\r\n" + node + "\r\n");
    // The node comes from the drop file; the line is told apart and never opened.
    PtyPair line;
    CapturedRun check = RunCaptured(TOVRAN_BINARY, {"--check", "-D", folder + "/DOOR32.SYS"},
                                    dir / "out", {{"TOVRAN_COM1", line.slavePath()}});
    EXPECT_EQ(check.out,
              "tovran --check: nothing wrong found in tovran.cfg and the files it names\n");
  }

  WriteFileBytes(dir / "doorsys.txt", board("DOOR.SYS"));
  run = RunTool({dir / "doorsys.txt", dir / "out"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string doorSys = ReadFileBytes(root + "/door/node2/DOOR.SYS");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < doorSys.size();) {
    std::size_t end = doorSys.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(doorSys.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[0], "COM1:");
  EXPECT_EQ(lines[1], "38400");
  EXPECT_EQ(lines[3], "2");
  EXPECT_EQ(lines[9], "JANE ROE");
  EXPECT_EQ(lines[25], "0");
  EXPECT_EQ(lines[35], "JANE ROE");
  PtyPair line;
  CapturedRun check = RunCaptured(TOVRAN_BINARY, {"--check", "-D", root + "/door/node2/DOOR.SYS"},
                                  dir / "out", {{"TOVRAN_COM1", line.slavePath()}});
  EXPECT_EQ(check.out,
            "tovran --check: nothing wrong found in tovran.cfg and the files it names\n");
}

}  // namespace
// The example boards of the other BBSes: bbsfixture writes each, --check names it and finds
// nothing wrong, and the SysOp's listing of it comes out as its description says.
TEST(BbsFixtureBoards, WritesASynchronetBoardAndFilesBbsFolders) {
  struct Case {
    const char* example;
    const char* board;
    std::vector<std::string> lines;  // in the listing, in this order
  };
  const Case cases[] = {
      {"synchronet",
       "board: Synchronet (ctrl/file.ini)",
       {"FILE AREA: (New Uploads)", "README.TXT     5     2k  Read this first\r\n",
        "A_VERY_LONG_FILE_NAME.ZIP\r\n",
        "               0     0k  A name longer than its column\r\n",
        "                         Second extra line\r\n", "KEEP.ZIP       0     1k  Kept"}},
      {"filesbbs",
       "board: FILES.BBS areas (a FILES.BBS below the folder)",
       {"FILE AREA: (games)", "A_VERY_LONG_GAME_NAME.ZIP\r\n", "FILE AREA: (utils)",
        "ZIPPER.ZIP     0     2k  A zip tool\r\n",
        "                         with a second line\r\n", "MAX.LZH       12     2k  Maximus' form",
        "GONE.ARJ       OFFLINE   Listed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    TempDir dir;
    ToolResult run = RunTool(
        {std::string(TOVRAN_SOURCE_DIR) + "/examples/" + c.example + "/board.txt", dir / "out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    CapturedRun check = RunCaptured(TOVRAN_BINARY, {"--check", "/S"}, dir / "out", {});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_EQ(check.out, std::string(c.board) + "\n" +
                             "tovran --check: nothing wrong found in tovranno.cfg and the files it "
                             "names\n");
    CapturedRun listing = RunCaptured(TOVRAN_BINARY, {"/S"}, dir / "out", {});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    const std::string text = ReadFileBytes(dir / "out/ALLFILES.TXT");
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      const std::size_t found = text.find(line, at);
      EXPECT_NE(found, std::string::npos) << line << "\nin\n" << text;
      if (found != std::string::npos) at = found + line.size();
    }
  }
}

}  // namespace tovran
