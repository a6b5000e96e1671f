// A caller's whole call on a Synchronet board and on a board of FILES.BBS lists: who he is
// taken from the BBS's user base (or the drop file), the rows his record has, the "S" date,
// and the areas his rules let him see.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/enigma_fixture.h"
#include "board/filesbbs_fixture.h"
#include "board/synchronet_fixture.h"
#include "board/wwiv_fixture.h"
#include "door/setup_check.h"
#include "door_texts.h"
#include "platform/call_log.h"
#include "support/door_run.h"

namespace tovran::testing {
namespace {

namespace fs = std::filesystem;

// The default fixture's setup (tovran.cfg naming RG\, the drop file of JOHN SMITH) with the
// BBS's folder holding another board.
void WithoutRenegade(DoorRun& run) {
  run.fake.exec.archivers = {"zip"};
  run.WriteFiles();
  fs::remove(run.dir / "RG/renegade.dat");
  fs::remove_all(run.dir / "RG/DATA");
}

// 06/01/94 and 05/30/94 at noon UTC, the fake's local time.
constexpr std::uint32_t k060194 = 770472000;
constexpr std::uint32_t k053094 = 770299200;

TEST(SynchronetCall, TheCallerFromUserTabSeesWhatHisLevelAllows) {
  DoorRun run;
  WithoutRenegade(run);
  SyncBoard board;
  board.libs = {{"Main", "Main", "", ""}, {"Staff", "Staff", "", "LEVEL 90"}};
  SyncDir fresh{"Main", "NEW", "New", "New Uploads", "", std::vector<SyncFile>{}};
  fresh.files->push_back({"NEW.ZIP", "Since his scan", "", "x", 2048, k060194, 3});
  fresh.files->push_back({"OLD.ZIP", "Before his scan", "", "x", 2048, k053094, 1});
  SyncDir staff{"Staff", "SECRET", "Secret", "Staff Secrets", "", std::vector<SyncFile>{}};
  staff.files->push_back({"KEEP.ZIP", "Kept", "", "x", 1024, k060194, 0});
  board.dirs = {fresh, staff};
  SyncUser other;
  other.alias = "Someone Else";
  SyncUser caller;
  caller.alias = "John Smith";
  caller.name = "John Q. Smith";
  caller.level = 50;
  caller.firstOn = "19930102T120000Z";
  caller.lastOn = "19940530T120000Z";
  caller.newScanTime = "19940601T000000Z";
  caller.logons = 57;
  board.users = {other, caller};
  WriteSyncBoard(board, run.dir / "RG");
  run.CallerTypes("MSA", 2000);
  EXPECT_EQ(run.Run(), 0);
  const std::string& sent = run.Sent();
  // His record's rows, those it has; Synchronet keeps no DSL, time online, credits or debits.
  const std::string info =
      kSlot1 + "Your User Info:\r\n" + "\r\n" + kSlot2 + "User Name        : " + kSlot3 +
      "John Smith\r\n" + kSlot2 + "Calling From     : " + kSlot3 + "\r\n" + kSlot2 +
      "SL Level         : " + kSlot3 + "50\r\n" + kSlot2 + "First Logon Date : " + kSlot3 +
      "01/02/93\r\n" + kSlot2 + "Last Logon Date  : " + kSlot3 + "06/01/94\r\n" + kSlot2 +
      "Total Calls      : " + kSlot3 + "57\r\n" + kSlot2 + "Files Uploaded   : " + kSlot3 +
      "0\r\n" + kSlot2 + "K-byte Uploaded  : " + kSlot3 + "0k\r\n" + kSlot2 +
      "Files Downloaded : " + kSlot3 + "0\r\n" + kSlot2 + "K-byte Downloaded: " + kSlot3 + "0k\r\n";
  EXPECT_NE(sent.find(info), std::string::npos) << sent.substr(0, 1500);
  EXPECT_NE(sent.find("New Uploads"), std::string::npos);
  EXPECT_EQ(sent.find("Staff Secrets"), std::string::npos);
  EXPECT_EQ(run.door().state.UserNumber, 2);
  EXPECT_EQ(run.door().state.ScanDate.Str(), "06/01/94");
}

TEST(FilesBbsCall, TheDropFilesCallerSeesEveryArea) {
  DoorRun run;
  WithoutRenegade(run);
  WriteListBoard({{"FILES/ONE", "FILES.BBS", "ONE.ZIP 1024 06-01-94 First area\r\n", {}},
                  {"FILES/TWO", "files.bbs", "TWO.ZIP 1024 06-02-94 Second area\r\n", {}}},
                 run.dir / "RG");
  run.CallerTypes("MAA", 2000);
  EXPECT_EQ(run.Run(), 0);
  const std::string& sent = run.Sent();
  // No user base: his name, and no row it has no fact for.
  EXPECT_NE(sent.find(kSlot1 + "Your User Info:\r\n" + "\r\n" + kSlot2 +
                      "User Name        : " + kSlot3 + "JOHN SMITH\r\n" + "\r\n"),
            std::string::npos)
      << sent.substr(0, 800);
  EXPECT_EQ(sent.find("SL Level"), std::string::npos);
  EXPECT_NE(sent.find("ONE"), std::string::npos);
  EXPECT_NE(sent.find("TWO"), std::string::npos);
}

class MemoryLog : public CallLog {
 public:
  void Write(std::string_view event) override { events.emplace_back(event); }
  std::vector<std::string> events;
};

// The call log says which board was found and why, the caller's record in its user base, and
// the area a rule kept from him because the door cannot evaluate it.
TEST(SynchronetCall, TheCallLogNamesTheBoardAndTheRuleItCannotEvaluate) {
  DoorRun run;
  WithoutRenegade(run);
  MemoryLog log;
  run.fake.Services().log = &log;
  SyncBoard board;
  board.libs = {{"Main", "Main", "", ""}};
  board.dirs = {{"Main", "ODD", "Odd", "Odd", "$Z", std::vector<SyncFile>{}}};
  board.dirs[0].files->push_back({"ODD.ZIP", "Odd", "", "x", 1024, k060194, 0});
  SyncUser caller;
  caller.alias = "John Smith";
  board.users = {caller};
  WriteSyncBoard(board, run.dir / "RG");
  run.CallerTypes("MAA", 2000);
  run.CallerTypes("Q", 6000);
  run.Run();
  auto logged = [&log](std::string_view start) {
    for (const std::string& e : log.events)
      if (e.rfind(start, 0) == 0) return e;
    return std::string();
  };
  EXPECT_EQ(logged("board: "), "board: Synchronet (ctrl/file.ini)")
      << ::testing::PrintToString(log.events);
  EXPECT_EQ(logged("call: ").rfind("call: JOHN SMITH (user.tab record 1) on COM1", 0), 0u)
      << logged("call: ");
  EXPECT_EQ(logged("access: "),
            "access: odd: the directory's rule \"$Z\" cannot be evaluated in full: the area is "
            "kept from the caller");
}

// DOOR.SYS tells his security level (line 15) and his graphics (line 20): the SL row is his.
TEST(FilesBbsCall, DoorSysGivesHisLevelAndGraphics) {
  for (const char* graphics : {"GR", "NG"}) {
    SCOPED_TRACE(graphics);
    DoorRun run;
    run.fixture.config.dropFilePath = "RG\\DOOR.SYS";
    WithoutRenegade(run);
    std::string drop = ReadFileBytes(run.dir / "RG/DOOR.SYS");
    drop.replace(drop.find("\r\nGR\r\n") + 2, 2, graphics);
    WriteFileBytes(run.dir / "RG/DOOR.SYS", drop);
    WriteListBoard({{"FILES/ONE", "FILES.BBS", "ONE.ZIP 1024 06-01-94 First area\r\n", {}}},
                   run.dir / "RG");
    run.CallerTypes("Q", 2000);
    EXPECT_EQ(run.Run(), 0);
    const std::string& sent = run.Sent();
    if (std::string_view(graphics) == "GR") {
      EXPECT_NE(sent.find(kSlot1 + "Your User Info:\r\n" + "\r\n" + kSlot2 +
                          "User Name        : " + kSlot3 + "JOHN SMITH\r\n" + kSlot2 +
                          "SL Level         : " + kSlot3 + "50\r\n"),
                std::string::npos)
          << sent.substr(0, 800);
    } else {
      EXPECT_EQ(sent.find('\x1b'), std::string::npos) << "no colour for a caller without ANSI";
      EXPECT_NE(sent.find("SL Level         : 50\r\n"), std::string::npos) << sent.substr(0, 800);
    }
  }
}

// The check's notes (note set) or its mistakes, as text.
std::vector<std::string> Texts(const std::vector<SetupFinding>& told, bool note) {
  std::vector<std::string> texts;
  for (const SetupFinding& finding : told)
    if (finding.note == note) texts.push_back(finding.text);
  return texts;
}

// The check names the board and why, and an area whose rule it cannot evaluate as a note:
// no finding, so --check stays content; a truncated index is a finding naming the file.
TEST(SynchronetCheck, TheBoardAndTheRulesItCannotEvaluateAreNotes) {
  DoorRun run;
  WithoutRenegade(run);
  SyncBoard board;
  board.libs = {{"Main", "Main", "", ""}};
  board.dirs = {{"Main", "ODD", "Odd", "Odd", "$Z", std::vector<SyncFile>{}}};
  board.dirs[0].files->push_back({"ODD.ZIP", "Odd", "", "x", 1024, k060194, 0});
  SyncUser caller;
  caller.alias = "John Smith";
  board.users = {caller};
  WriteSyncBoard(board, run.dir / "RG");
  std::vector<std::string> notes;
  {
    Door door(run.fake.Services(), {});
    const std::vector<SetupFinding> told = CheckSetup(door);
    EXPECT_FALSE(AnyMistake(told));
    notes = Texts(told, true);
  }
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "board: Synchronet (ctrl/file.ini)");
  EXPECT_NE(notes[1].find("area 1 \"odd\""), std::string::npos) << notes[1];
  EXPECT_NE(notes[1].find("cannot be evaluated"), std::string::npos) << notes[1];

  const std::string sid = run.dir / "RG/data/dirs/odd.sid";
  WriteFileBytes(sid, ReadFileBytes(sid).substr(0, 100));
  Door door(run.fake.Services(), {});
  const std::vector<std::string> findings = Texts(CheckSetup(door), false);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_NE(findings[0].find("odd.sid"), std::string::npos) << findings[0];
}

// ENiGMA's and WWIV's boards are known by their files, named in a note, and an area whose
// rule tests what no record holds is a note as Synchronet's is.
TEST(OtherBoardsCheck, EnigmaAndWwivBoardsAndTheRulesTheDoorCannotEvaluate) {
  struct Case {
    const char* name;
    void (*write)(const fs::path& bbs);
    const char* board;
    const char* area;
  };
  const Case cases[] = {
      {"ENiGMA½",
       [](const fs::path& bbs) {
         EnigmaFixture fixture = SampleEnigmaBoard();
         fixture.configHjson =
             "{\n  fileBase: {\n    areas: {\n      ruled: {\n        name: Ruled\n"
             "        acs: { read: \"GM[users] & NN1\" }\n      }\n    }\n  }\n}\n";
         for (auto& f : fixture.files) f.areaTag = "ruled";
         WriteEnigmaBoard(fixture, bbs);
       },
       "board: ENiGMA\xC2\xBD (db/file.sqlite3, config/config.hjson)", "area 1 \"ruled\""},
      {"WWIV",
       [](const fs::path& bbs) {
         WwivFixture fixture = SampleWwivBoard();
         fixture.dirs.resize(1);
         fixture.dirs[0].acs = "user.cosysop";
         WriteWwivBoard(fixture, bbs);
       },
       "board: WWIV (config.json, its data folder's dirs.json)", "area 1 \"SYSOP\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    SysOpCfg sysop;
    sysop.bbsPath = run.fixture.config.bbsPath;
    sysop.archiveBase = "NEWFILES";
    sysop.archiverLine = "ZIP,zip -q";
    run.fixture.sysopConfig = sysop;
    WithoutRenegade(run);
    c.write(run.dir / "RG");
    Door door(run.fake.Services(), {"/S", "-12/22/26"});
    const std::vector<SetupFinding> told = CheckSetup(door);
    EXPECT_FALSE(AnyMistake(told)) << Texts(told, false).front();
    const std::vector<std::string> notes = Texts(told, true);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], c.board);
    EXPECT_EQ(notes[1].rfind(c.area, 0), 0u) << notes[1];
    EXPECT_NE(notes[1].find("cannot be evaluated"), std::string::npos) << notes[1];
  }
}

}  // namespace
}  // namespace tovran::testing
