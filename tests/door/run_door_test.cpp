// A caller's pass from the start to the first menu: the bytes on the line, the local screen
// with its status bar, and what a new pass redoes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "door_texts.h"
#include "platform/call_log.h"
#include "support/door_run.h"

namespace tovran::testing {
namespace {

void ExpectCell(const CellScreen& screen, int column, int row, char ch, int attribute) {
  ScreenCell cell = screen.At(column, row);
  EXPECT_EQ(cell.ch, static_cast<std::uint8_t>(ch)) << "column " << column << " row " << row;
  EXPECT_EQ(cell.attribute, attribute) << "column " << column << " row " << row;
}

// Every column of a row from first to last holds text from first on, padded with blanks.
void ExpectRow(const CellScreen& screen, int row, int first, std::string_view text, int attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    ExpectCell(screen, first + static_cast<int>(i), row, text[i], attribute);
  }
}

TEST(CallerPass, AnsiCallerFromStartToFirstMenu) {
  DoorRun run;
  run.CallerTypes("Q", 2000);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.Sent(), ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt() + AnsiQuitToBbs());

  // The screen as it stood while the door waited at the first menu.
  ASSERT_FALSE(run.screen.presented.empty());
  const CellScreen& screen = run.screen.presented.front();
  for (int column = 1; column <= 79; ++column) {
    int attribute = column >= 15 && column <= 25 ? 126 : 112;
    ScreenCell cell = screen.At(column, 24);
    EXPECT_EQ(cell.attribute, attribute) << "row 24 column " << column;
  }
  ExpectRow(screen, 24, 15, "TOVRAN v4.5", 126);
  ExpectCell(screen, 14, 24, ' ', 112);
  ExpectCell(screen, 26, 24, ' ', 112);
  ExpectCell(screen, 80, 24, ' ', 7);
  ExpectCell(screen, 80, 25, ' ', 7);
  ExpectRow(screen, 25, 1, " #1 JOHN SMITH (John Q. Smith)", 127);
  ExpectRow(screen, 25, 31, "            ", 112);
  ExpectRow(screen, 25, 43, "Conference=A", 127);
  ExpectRow(screen, 25, 55, "  ", 112);
  ExpectRow(screen, 25, 57, "Age=34", 127);  // born 03/10/60, today 06/15/94
  ExpectRow(screen, 25, 63, "  ", 112);
  ExpectRow(screen, 25, 65, "SL=50", 127);
  ExpectRow(screen, 25, 70, "  ", 112);
  ExpectRow(screen, 25, 72, "DSL=40", 127);
  ExpectRow(screen, 25, 78, "  ", 112);

  // The user info and the prompt scrolled up inside rows 1 to 23, in the slots' attributes;
  // a text beginning with ESC never shows locally.
  ExpectRow(screen, 23, 1, "[", 3);
  ExpectCell(screen, 2, 23, 'M', 11);
  ExpectRow(screen, 23, 3, "]ake a Filelist, (", 3);
  ExpectCell(screen, 21, 23, 'Q', 11);
  ExpectRow(screen, 23, 22, ")uit to BBS :", 3);
  EXPECT_EQ(screen.CursorColumn(), 35);
  EXPECT_EQ(screen.CursorRow(), 23);
  ExpectRow(screen, 21, 1, "Debits           : ", 7);
  ExpectRow(screen, 21, 20, "17", 15);
  ExpectRow(screen, 8, 1, "User Name        : ", 7);
  ExpectRow(screen, 8, 20, "JOHN SMITH", 15);
  ExpectRow(screen, 6, 1, "Your User Info:", 14);
}

TEST(CallerPass, CallerWithoutAnsiGetsNoEscapeAndNoColourReset) {
  DoorRun run;
  run.fixture.bbs.users[0].SetAnsi(false);
  run.CallerTypes("Q", 2000);
  EXPECT_EQ(run.Run(), 0);
  std::string expected =
      ClearingLineFeeds() + "Your User Info:\r\n\r\n" + "User Name        : JOHN SMITH\r\n" +
      "Calling From     : Springfield, IL\r\n" + "SL Level         : 50\r\n" +
      "DSL Level        : 40\r\n" + "First Logon Date : 01/02/93\r\n" +
      "Last Logon Date  : 05/30/94\r\n" + "Total Calls      : 57\r\n" +
      "Total Time on BBS: 1234 minutes\r\n" + "Files Uploaded   : 3\r\n" +
      "K-byte Uploaded  : 120k\r\n" + "Files Downloaded : 9\r\n" + "K-byte Downloaded: 450k\r\n" +
      "Credits          : -5\r\n" + "Debits           : 17\r\n" +
      "\r\n[M]ake a Filelist, (Q)uit to BBS :" + "Quit to BBS\r\n" + "\r\n";
  EXPECT_EQ(run.Sent(), expected);
  EXPECT_EQ(run.Sent().find('\x1b'), std::string::npos);

  // Locally everything after the status bar keeps its attribute 7.
  const CellScreen& screen = run.screen.presented.front();
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.At(column, row).attribute, 7) << "column " << column << " row " << row;
    }
  }
}

TEST(CallerPass, AnsiFromEitherFlag) {
  struct Case {
    std::uint8_t flagsByte1;  // members 8 to 15
    bool ansi;
  };
  // Member 12 is bit 4 and member 15 bit 7 of the second byte.
  for (const Case& c : {Case{0x10, true}, Case{0x80, true}, Case{0x90, true}, Case{0x6F, false}}) {
    DoorRun run;
    run.fixture.bbs.users[0].flags[1] = c.flagsByte1;
    run.CallerTypes("Q", 2000);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.Sent().find('\x1b') != std::string::npos, c.ansi) << int(c.flagsByte1);
  }
}

TEST(CallerPass, QuitAtDateAndAreaPromptsStartsNewPassWithoutStatusBar) {
  DoorRun run;
  run.fixture.config.archivers = {"Z,ZIP,zip -q", "A,ARJ,arj a"};
  // Date prompt: Quit; next pass: area prompt: Esc; third pass: quit to the BBS.
  // Keys typed ahead of a new pass would be purged with the line, so each pass gets its own.
  run.CallerTypes("MQ", 2000);
  run.CallerTypes("MA\x1b", 4000);
  run.CallerTypes("Q", 6000);
  EXPECT_EQ(run.Run(), 0);
  std::string pass = ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt();
  std::string makeFilelist = kSlot5 + "Make Filelist\r\n";
  std::string expected = pass + makeFilelist + AnsiDatePrompt() + kSlot5 + "Quit" + pass +
                         makeFilelist + AnsiDatePrompt() + kSlot5 + "All Files\r\n" + "\r\n" +
                         AnsiAreaPrompt() + kSlot5 + "Quit" + pass + AnsiQuitToBbs();
  EXPECT_EQ(run.Sent(), expected);
  EXPECT_EQ(run.screen.CountWrites("TOVRAN v4.5"), 1);
  EXPECT_EQ(run.screen.CountWrites("Your User Info:"), 3);
}

// The call log's events, kept in memory.
class MemoryLog : public CallLog {
 public:
  void Write(std::string_view event) override { events.emplace_back(event); }
  std::vector<std::string> events;
};

TEST(CallerPass, ACallOfSeveralPassesIsLoggedOnceWithEachNewPass) {
  DoorRun run;
  MemoryLog log;
  run.fake.Services().log = &log;
  run.CallerTypes("MQ", 2000);
  run.CallerTypes("MQ", 4000);
  run.CallerTypes("Q", 6000);
  EXPECT_EQ(run.Run(), 0);
  std::vector<std::string> calls, passes;
  for (const std::string& e : log.events) {
    if (e.rfind("call: ", 0) == 0) calls.push_back(e);
    if (e.rfind("new pass: ", 0) == 0) passes.push_back(e);
  }
  ASSERT_EQ(calls.size(), 1u) << ::testing::PrintToString(log.events);
  EXPECT_EQ(calls[0].rfind("call: JOHN SMITH (users.dat record 1) on COM1", 0), 0u) << calls[0];
  EXPECT_EQ(passes, (std::vector<std::string>{"new pass: JOHN SMITH", "new pass: JOHN SMITH"}));
}

TEST(CallerPass, LocalCallWithoutPortShowsEverythingLocally) {
  DoorRun run;
  run.fixture.drop.portLine = "COM0";
  run.LocalTypes("q", 2000);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.Sent(), "");
  EXPECT_TRUE(run.fake.fossil.calls.empty());
  EXPECT_EQ(run.screen.CountWrites("Your User Info:"), 1);
  EXPECT_EQ(run.screen.CountWrites("Quit to BBS"), 1);
}

// One tovran.cfg for every node: the node the drop file names fills *N in the listing and
// archive paths once the drop file has been read; -N comes before it.
TEST(CallerPass, TheNodeFillsTheListingAndArchivePaths) {
  for (const char* option : {"", "-N7"}) {
    SCOPED_TRACE(option);
    DoorRun run;
    run.fixture.config.dropFilePath = "DOOR.SYS";
    run.fixture.config.listingPath = "NODE*N\\NEWFILES.TXT";
    run.fixture.config.archiveBase = "NODE*N\\NEWFILES";
    run.fixture.writeDropFile = false;
    run.WriteFiles();
    std::vector<std::string> lines(52);
    lines[0] = "COM1:";
    lines[1] = "38400";
    lines[3] = "4";
    lines[9] = "John Smith";
    WriteFileBytes(run.dir / "DOOR.SYS", CrLfLines(lines));
    if (*option) run.args = {option};
    run.CallerTypes("Q", 2000);
    EXPECT_EQ(run.Run(), 0);
    const std::string node = *option ? "7" : "4";
    EXPECT_EQ(run.door().config.ListingPath.Str(), "NODE" + node + "\\NEWFILES.TXT");
    EXPECT_EQ(run.door().config.ArchiveBase.Str(), "NODE" + node + "\\NEWFILES");
    EXPECT_EQ(run.Sent(),
              ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt() + AnsiQuitToBbs());
  }
}

// users.dat as a large board has it: holes up to the caller's record, and another user at
// the record number the caller's would narrow to in 16 bits. The caller is found where he is
// and shown his own record, at any record number.
TEST(CallerPass, CallerFarDownUsersDatIsHimself) {
  for (std::int64_t record : {32767, 32768, 65536, 65537, 200001}) {
    SCOPED_TRACE(record);
    DoorRun run;
    run.CallerTypes("Q", 2000);
    run.WriteFiles();
    FixtureUser john = run.fixture.bbs.users[0];
    john.location = "Far Down The File";
    FixtureUser other = john;
    other.userName = "SOMEONE ELSE";
    other.location = "Narrowed Record";
    const std::string path = run.HostPath("RG\\DATA\\users.dat");
    constexpr std::int64_t kRecord = 1567;
    // Record 0, then the user whose number the caller's narrows to, then holes (sparse).
    std::string head = EncodeUserRecord(run.fixture.bbs.record0);
    std::int64_t narrowed = static_cast<std::uint16_t>(record);
    WriteFileBytes(path, head);
    if (narrowed > 0) {
      std::FILE* f = std::fopen(path.c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      std::fseek(f, static_cast<long>(narrowed * kRecord), SEEK_SET);
      std::string bytes = EncodeUserRecord(other);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    {
      std::FILE* f = std::fopen(path.c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(::fseeko(f, static_cast<off_t>(record * kRecord), SEEK_SET), 0);
      std::string bytes = EncodeUserRecord(john);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.door().state.UserNumber, record);
    EXPECT_NE(run.Sent().find("Far Down The File"), std::string::npos);
    EXPECT_EQ(run.Sent().find("Narrowed Record"), std::string::npos);
    // The status bar names him by his own number.
    EXPECT_NE(run.screen.Text(1, 24, 80).find("#" + std::to_string(record) + " JOHN SMITH"),
              std::string::npos)
        << run.screen.Text(1, 24, 80);
  }
}

// A long search of users.dat still answers a request to stop: the run ends as for any stop
// (exit 0), not at the read past the last record.
TEST(CallerPass, AStopRequestEndsALongUsersDatSearch) {
  DoorRun run;
  run.WriteFiles();
  const std::string path = run.HostPath("RG\\DATA\\users.dat");
  WriteFileBytes(path, EncodeUserRecord(run.fixture.bbs.record0));
  // 100,000 records of holes, none of them the caller.
  ASSERT_EQ(::truncate(path.c_str(), 100000LL * 1567), 0);
  run.fake.process.stopRequested = true;
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.Sent(), "");
}

}  // namespace
}  // namespace tovran::testing
