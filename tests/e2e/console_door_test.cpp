// The built door on a pseudo-terminal as the SysOp's console, read back through a terminal
// emulator: a local caller's run from the first screen to the scan and the transfer, and the
// SysOp's command-line listing.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/fixture_text.h"
#include "door/listing_fixture.h"
#include "support/e2e_console.h"
#include "support/fake_platform.h"
#include "support/text_pieces.h"

namespace tovran {
namespace {

using namespace tovran::testing;
namespace fs = std::filesystem;

#define REQUIRE_TERMINAL_EMULATOR() ASSERT_TRUE(HaveTerminalEmulator()) << kNoTerminalEmulator

// A board on drive C: with one ANSI caller, two areas of files and a protocol that delivers
// the archive by copying it, so that a local run can go all the way through. The colour line
// is the default 14,7,15,3,11,14,10,7,15.
constexpr const char* kBoard = R"(
[system]
dataDirectory = C:\RG\DATA\

[user]
userName = JOHN SMITH
secondName = Johnny
location = Springfield
ansi = yes
sl = 50
dsl = 40
calls = 57
minutesOnline = 1234
credits = -5

[area]
name = General Files
fileName = GENERAL
scanFlags = 1
[file]
fileName = README.TXT
description = Read this first
cts = 5
blocks = 12
date = 06/15/24
[file]
fileName = OLD.ZIP
description = An old file
cts = 1
blocks = 80
date = 06/14/24

[area]
name = Uploads
fileName = UPLOADS
scanFlags = 1
[file]
fileName = NEW.ZIP
description = Just in
blocks = 8
date = 02/28/25

[drop]
portLine = COM0
firstName = John
lastName = Smith

[config]
bbsPath = C:\RG\
listingPath = C:\TEMP\NEWFILES.TXT
archiveBase = C:\TEMP\NEWFILES
archiver = Z,ZIP,zip -q
protocol = C,Copy,cp %F SENT.ZIP
)";

// A board for the SysOp's listing: files on both sides of 06/15/24, a flagged file, an
// extended description, an excluded area and an empty one; no archive (line 5 empty).
constexpr const char* kSysOpBoard = R"(
[system]
dataDirectory = C:\RG\DATA\

[user]
userName = JOHN SMITH

[area]
name = General Files
fileName = GENERAL
[file]
fileName = README.TXT
description = Read this first
cts = 5
blocks = 12
date = 06/15/24
[file]
fileName = OLD.ZIP
description = An old file
cts = 1
blocks = 80
date = 06/14/24
[file]
fileName = TOOLS.ZIP
description = Handy tools
cts = 12
blocks = 100
date = 01/02/25
extendedIndex = 0
[file]
fileName = GONE.ARJ
description = Not on line
cts = 9
blocks = 800
date = 01/02/25
status = 2

[area]
name = Uploads
fileName = UPLOADS
[file]
fileName = UP.ZIP
description = Just in
blocks = 8
date = 02/28/25

[area]
name = Empty Area
fileName = EMPTY

[extended]
line1 = First extra line
line2 = Second extra line

[sysop]
bbsPath = C:\RG\
listingPath = C:\TEMP\SYSLIST.TXT
headerPath = HEADER.TXT
excluded = UPLOADS
)";

// Code page 437's frame characters as the terminal shows them.
constexpr char32_t kTopLeft = U'\u250C';     // 218
constexpr char32_t kTopRight = U'\u2510';    // 191
constexpr char32_t kHorizontal = U'\u2500';  // 196
constexpr char32_t kVertical = U'\u2502';    // 179

// Today's date as the door writes it, MM/DD/YY.
std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100);
  return text;
}

std::string ModesDifference(const termios& a, const termios& b) {
  std::string out;
  auto field = [&out](const char* name, unsigned long x, unsigned long y) {
    if (x != y)
      out += std::string(name) + " " + std::to_string(x) + " -> " + std::to_string(y) + "; ";
  };
  field("c_iflag", a.c_iflag, b.c_iflag);
  field("c_oflag", a.c_oflag, b.c_oflag);
  field("c_cflag", a.c_cflag, b.c_cflag);
  field("c_lflag", a.c_lflag, b.c_lflag);
  field("ispeed", cfgetispeed(&a), cfgetispeed(&b));
  field("ospeed", cfgetospeed(&a), cfgetospeed(&b));
  for (int i = 0; i < NCCS; ++i) {
    field(("c_cc[" + std::to_string(i) + "]").c_str(), a.c_cc[i], b.c_cc[i]);
  }
  return out;
}

class ConsoleDoor : public ::testing::Test {
 protected:
  // Writes the board described into the temporary folder and maps its drive letters there.
  void WriteBoard(std::string_view description) {
    set = ParseFixtureText(description);
    WriteFixtureSet(set, dir.path());
    fs::create_directories(dir / "C/TEMP");
    for (char letter : DrivesUsed(set)) {
      env.push_back(std::string("TOVRAN_DRIVE_") + letter + "=" + dir.path() + "/" + letter);
    }
    bbsBefore = SnapshotTree(dir / "C/RG");
  }

  void StartDoor(const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(console.Start(TOVRAN_BINARY, args, dir.path(), env)) << console.Problem();
  }

  void ExpectBbsUnchanged() {
    EXPECT_EQ(SnapshotTree(dir / "C/RG"), bbsBefore) << "the BBS's files were changed";
  }

  // The PC attribute of count cells from column on, each expected to be attribute.
  void ExpectAttribute(int column, int row, int count, int attribute) {
    for (int x = column; x < column + count; ++x) {
      EXPECT_EQ(console.Cell(x, row).PcAttribute(), attribute)
          << "column " << x << " of row " << row << "\n"
          << console.Screen();
    }
  }

  void ExpectStatusBar() {
    EXPECT_EQ(console.Text(15, 24, 11), "TOVRAN v4.5") << console.Screen();
    ExpectAttribute(1, 24, 14, 112);
    ExpectAttribute(15, 24, 11, 126);
    ExpectAttribute(26, 24, 54, 112);
    // Column 80 is not part of the bar.
    ExpectAttribute(80, 24, 1, 7);
  }

  TempDir dir;
  FixtureSet set;
  std::vector<std::string> env;
  ConsoleRun console;
  std::map<std::string, std::string> bbsBefore;
};

TEST_F(ConsoleDoor, ALocalCallerSeesHisInfoAndTheStatusBarAndQuits) {
  REQUIRE_TERMINAL_EMULATOR();
  WriteBoard(kBoard);
  termios before{};
  ASSERT_EQ(tcgetattr(console.SlaveFd(), &before), 0);
  StartDoor();

  const std::string prompt = "[M]ake a Filelist, (Q)uit to BBS :";
  ASSERT_TRUE(console.WaitForTextAt(1, 23, prompt)) << console.Screen();

  // The information screen above the prompt, heading in slot 1 (14), labels in slot 2 (7),
  // values in slot 3 (15).
  EXPECT_EQ(console.Row(6), "Your User Info:") << console.Screen();
  ExpectAttribute(1, 6, 15, 14);
  const struct {
    int row;
    const char* text;
  } kInfo[] = {
      {8, "User Name        : JOHN SMITH"}, {9, "Calling From     : Springfield"},
      {10, "SL Level         : 50"},        {11, "DSL Level        : 40"},
      {12, "First Logon Date : 01/01/93"},  {13, "Last Logon Date  : 06/01/94"},
      {14, "Total Calls      : 57"},        {15, "Total Time on BBS: 1234 minutes"},
      {16, "Files Uploaded   : 0"},         {17, "K-byte Uploaded  : 0k"},
      {18, "Files Downloaded : 0"},         {19, "K-byte Downloaded: 0k"},
      {20, "Credits          : -5"},        {21, "Debits           : 0"},
  };
  for (const auto& line : kInfo) {
    EXPECT_EQ(console.Row(line.row), line.text);
    ExpectAttribute(1, line.row, 19, 7);
    ExpectAttribute(20, line.row, 1, 15);
  }
  EXPECT_EQ(console.Row(22), "");
  // The prompt: brackets and words in slot 4 (3), the hot keys in slot 5 (11).
  ExpectAttribute(1, 23, 1, 3);
  ExpectAttribute(2, 23, 1, 11);
  ExpectAttribute(3, 23, 18, 3);
  ExpectAttribute(21, 23, 1, 11);
  ExpectAttribute(22, 23, 13, 3);

  // The status bar: the program line, then the caller line with its fields at their columns.
  ExpectStatusBar();
  EXPECT_EQ(console.Text(1, 25, 23), " #1 JOHN SMITH (Johnny)");
  ExpectAttribute(1, 25, 23, 127);
  ExpectAttribute(24, 25, 19, 112);
  EXPECT_EQ(console.Text(43, 25, 12), "Conference=A");
  ExpectAttribute(43, 25, 12, 127);
  EXPECT_EQ(console.Text(57, 25, 4), "Age=");
  EXPECT_GE(console.Text(61, 25, 1), "0");
  EXPECT_LE(console.Text(61, 25, 1), "9");
  ExpectAttribute(57, 25, 5, 127);
  EXPECT_EQ(console.Text(65, 25, 5), "SL=50");
  ExpectAttribute(65, 25, 5, 127);
  EXPECT_EQ(console.Text(72, 25, 6), "DSL=40");
  ExpectAttribute(72, 25, 6, 127);
  ExpectAttribute(78, 25, 2, 112);
  ExpectAttribute(80, 25, 1, 7);

  // While the door runs the keyboard is raw, so what follows checks a real restore.
  termios during{};
  ASSERT_EQ(tcgetattr(console.SlaveFd(), &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);

  console.SendKeys("Q");
  EXPECT_TRUE(console.WaitForText(prompt + "Quit to BBS")) << console.Screen();
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);
  EXPECT_EQ(console.TermSignal(), 0);

  // The terminal is as it was found: its modes, the colours and the cursor.
  termios after{};
  ASSERT_EQ(tcgetattr(console.SlaveFd(), &after), 0);
  EXPECT_EQ(ModesDifference(before, after), "");
  EXPECT_TRUE(console.CursorVisible());
  ConsoleCell pen = console.Pen();
  EXPECT_EQ(pen.foreground, -1);
  EXPECT_EQ(pen.background, -1);
  EXPECT_FALSE(pen.bold);
  ExpectBbsUnchanged();
}

// The SysOp's terminal resized (SIGWINCH): the door draws its whole screen again, over
// whatever the terminal made of the old picture; a terminal now too small is warned of on its
// last row, and one large enough again gets the picture alone.
TEST_F(ConsoleDoor, AResizedTerminalIsDrawnWholeAndWarnedWhenTooSmall) {
  REQUIRE_TERMINAL_EMULATOR();
  WriteBoard(kBoard);
  StartDoor();
  const std::string prompt = "[M]ake a Filelist, (Q)uit to BBS :";
  ASSERT_TRUE(console.WaitForTextAt(1, 23, prompt)) << console.Screen();
  // Something else wipes the terminal; the door does not know.
  ASSERT_EQ(::write(console.SlaveFd(), "\x1b[2J", 4), 4);
  ASSERT_TRUE(console.WaitUntil([&] { return console.Row(23).empty(); })) << console.Screen();

  winsize small{};
  small.ws_col = 60;
  small.ws_row = 20;
  ASSERT_EQ(::ioctl(console.SlaveFd(), TIOCSWINSZ, &small), 0);
  console.Signal(SIGWINCH);
  // Cut at the 60 columns the terminal has now.
  const std::string warning = "tovran: the terminal is 60 x 20; the local console needs 80";
  ASSERT_TRUE(console.WaitUntil([&] {
    return console.Row(23) == prompt && console.Row(20) == warning;
  })) << console.Screen();
  EXPECT_EQ(console.Row(6), "Your User Info:");

  winsize whole{};
  whole.ws_col = 80;
  whole.ws_row = 25;
  ASSERT_EQ(::ioctl(console.SlaveFd(), TIOCSWINSZ, &whole), 0);
  console.Signal(SIGWINCH);
  ASSERT_TRUE(console.WaitUntil([&] { return console.Row(20) == "Credits          : -5"; }))
      << console.Screen();
  EXPECT_EQ(console.Row(23), prompt);
  console.SendKeys("Q");
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);
}

// SIGHUP on a local call is the SysOp's terminal going away: the door does not wait out the
// key limit but closes down at once, with the terminal given back and nothing left behind.
TEST_F(ConsoleDoor, AHangupOnALocalCallClosesDownAtOnce) {
  REQUIRE_TERMINAL_EMULATOR();
  WriteBoard(kBoard);
  termios before{};
  ASSERT_EQ(tcgetattr(console.SlaveFd(), &before), 0);
  StartDoor();

  ASSERT_TRUE(console.WaitForText("[M]ake a Filelist, (Q)uit to BBS :")) << console.Screen();
  console.SendKeys("M");
  ASSERT_TRUE(console.WaitForText("or (S) for All Files SINCE YOUR LAST LOGON or (Q) to Quit :"))
      << console.Screen();
  console.Signal(SIGHUP);
  // Well inside the one-minute key limit.
  ASSERT_TRUE(console.WaitForExit(std::chrono::seconds(5))) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);
  EXPECT_EQ(console.TermSignal(), 0);

  termios after{};
  ASSERT_EQ(tcgetattr(console.SlaveFd(), &after), 0);
  EXPECT_EQ(ModesDifference(before, after), "");
  EXPECT_TRUE(fs::is_empty(dir / "C/TEMP")) << "the pass left files behind";
  ExpectBbsUnchanged();
}

TEST_F(ConsoleDoor, ALocalCallerWatchesTheScanAndGetsTheArchive) {
  REQUIRE_TERMINAL_EMULATOR();
  WriteBoard(kBoard);
  StartDoor();

  ASSERT_TRUE(console.WaitForText("[M]ake a Filelist, (Q)uit to BBS :")) << console.Screen();
  console.SendKeys("M");
  ASSERT_TRUE(console.WaitForText("or (S) for All Files SINCE YOUR LAST LOGON or (Q) to Quit :"))
      << console.Screen();
  console.SendKeys("A");
  ASSERT_TRUE(console.WaitForText("Search [A]ll Areas or your Set (S)can Areas or (Q) to Quit :"))
      << console.Screen();
  console.SendKeys("A");

  // The end of the scan, as the door pauses on it: the last area's status line on row 24 and
  // the number of files listed (3) under the frame.
  const std::string statusLine = " #2 Uploads * 1 File(s) * ACS=";
  ASSERT_TRUE(console.WaitUntil([&] {
    return console.Text(25, 24, 30) == statusLine && console.Row(23) == "         3";
  })) << console.Screen();
  EXPECT_EQ(console.Row(18), "Press and Hold <Esc> to Abort FileList Making Process...");

  // The frame's top row: corners and lines of code page 437, the headings in slot 5 (11),
  // the frame in slot 4 (3); 79 columns.
  EXPECT_EQ(console.Cell(1, 21).ch, kTopLeft);
  EXPECT_EQ(console.Text(2, 21, 18), " Files in Listing ");
  EXPECT_EQ(console.Cell(20, 21).ch, kTopRight);
  EXPECT_EQ(console.Cell(21, 21).ch, U' ');
  EXPECT_EQ(console.Cell(22, 21).ch, kTopLeft);
  for (int x = 23; x <= 45; ++x) EXPECT_EQ(console.Cell(x, 21).ch, kHorizontal) << x;
  EXPECT_EQ(console.Text(46, 21, 10), " Scanning ");
  for (int x = 56; x <= 78; ++x) EXPECT_EQ(console.Cell(x, 21).ch, kHorizontal) << x;
  EXPECT_EQ(console.Cell(79, 21).ch, kTopRight);
  EXPECT_EQ(console.Cell(80, 21).ch, U' ');
  ExpectAttribute(1, 21, 1, 3);
  ExpectAttribute(2, 21, 18, 11);
  ExpectAttribute(20, 21, 26, 3);
  ExpectAttribute(46, 21, 10, 11);
  ExpectAttribute(56, 21, 24, 3);
  // Its second row: four uprights.
  for (int x = 1; x <= 80; ++x) {
    char32_t want = (x == 1 || x == 20 || x == 22 || x == 79) ? kVertical : U' ';
    EXPECT_EQ(console.Cell(x, 22).ch, want) << x;
  }
  ExpectAttribute(1, 22, 1, 3);
  ExpectAttribute(79, 22, 1, 3);
  // The running count in slot 7 (10), centred in the frame's left box.
  ExpectAttribute(10, 23, 1, 10);
  // The area's status line, centred in 79 columns, with its two marks in light red on grey.
  EXPECT_EQ(console.Text(1, 24, 24), std::string(24, ' '));
  ExpectAttribute(1, 24, 35, 112);
  ExpectAttribute(36, 24, 3, 124);
  ExpectAttribute(39, 24, 9, 112);
  ExpectAttribute(48, 24, 3, 124);
  ExpectAttribute(51, 24, 29, 112);

  // The scan complete and its line ended, the status bar back, then the grand total in
  // slot 8 (7).
  const std::string complete = "--- File Scan is Complete ---";
  ASSERT_TRUE(console.WaitUntil([&] {
    return console.Row(22) == "         3" + std::string(24, ' ') + complete &&
           console.Text(15, 24, 11) == "TOVRAN v4.5";
  })) << console.Screen();
  ExpectAttribute(35, 22, static_cast<int>(complete.size()), 10);
  EXPECT_EQ(console.Row(23), "");
  ExpectStatusBar();
  ASSERT_TRUE(console.WaitForText("TOTAL of 13k in 3 file(s)")) << console.Screen();
  int totalRow = 0;
  for (int row = 1; row <= 23; ++row) {
    if (console.Row(row) == "TOTAL of 13k in 3 file(s)") totalRow = row;
  }
  ASSERT_NE(totalRow, 0) << console.Screen();
  ExpectAttribute(1, totalRow, 25, 7);

  // The archiver and the protocol ran; the caller leaves.
  ASSERT_TRUE(console.WaitForText("Copy Transfer was Successful...")) << console.Screen();
  ASSERT_TRUE(console.WaitForText("(R)erun TOVRAN, [Q]uit to BBS :")) << console.Screen();
  console.SendKeys("Q");
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);

  std::string sent = ReadFileBytes(dir / "SENT.ZIP");
  EXPECT_EQ(sent.substr(0, 4), std::string("PK\x03\x04", 4)) << "SENT.ZIP is no zip archive";
  EXPECT_NE(sent.find("NEWFILES.TXT"), std::string::npos) << "the listing is not in the archive";
  EXPECT_FALSE(FileExists(dir / "C/TEMP/NEWFILES.TXT")) << "the listing was left behind";
  EXPECT_FALSE(FileExists(dir / "C/TEMP/NEWFILES.ZIP")) << "the archive was left behind";
  ExpectBbsUnchanged();
}

// The listing of the SysOp board, written out from its documented layout.
std::string Line(std::string_view text) {
  return std::string(text) + "\r\n";
}
std::string Rule(char c) {
  return Line(std::string(79, c));
}
std::string Totals(std::string_view kilobytes, std::string_view files) {
  return Rule('-') +
         Line("TOTALS: " + Blanks(14 - kilobytes.size()) + std::string(kilobytes) + "k  in " +
              std::string(files) + " file(s)") +
         Rule('=') + "\r\n\r\n\r\n";
}
std::string AreaHeader(std::size_t front, std::string_view title, std::size_t back) {
  return Rule('=') +
         Line(Blanks(front) + "FILE AREA: (" + std::string(title) + ")" + Blanks(back)) +
         Rule('-') + Line("Filename     Cts   Size  Description") + Rule('-');
}

std::string SysOpListing(const std::string& today) {
  return "\r\n\r\n" + Line("Welcome to the board") + Line("New files, freshly made") + "\r\n\r\n" +
         Line("                Date TOVRAN made this FileListing: [" + today + "]") + "\r\n" +
         Line(Blanks(14) + "File Listings since specified date of: [06/15/24]" + Blanks(14)) +
         "\r\n" + AreaHeader(26, "General Files", 26) +
         Line("README.TXT   5     2k  Read this first") +
         Line("TOOLS.ZIP  12    13k  Handy tools") + Line(Blanks(25) + "First extra line") +
         Line(Blanks(25) + "Second extra line") + Line("GONE.ARJ   OFFLINE   Not on line") +
         Totals("115", "3") + AreaHeader(28, "Empty Area", 27) + Totals("0", "0") +
         Totals("0", "0") + Rule('*') + "\r\n" +
         Line(Blanks(26) + "TOTAL of 115k in 3 file(s)" + Blanks(25)) + "\r\n" + Rule('*') +
         "\r\n\r\n";
}

class SysOpConsole : public ConsoleDoor {
 protected:
  void SetUp() override {
    WriteBoard(kSysOpBoard);
    // The header's last line has no line end.
    WriteFileBytes(dir / "HEADER.TXT", "Welcome to the board\r\nNew files, freshly made");
    std::string cfg = ReadFileBytes(dir / "tovranno.cfg");
    // Line 5, the archive, is empty: the listing stays as it is.
    ASSERT_EQ(cfg,
              "C:\\RG\\\r\nC:\\TEMP\\SYSLIST.TXT\r\nHEADER.TXT\r\n\r\n\r\n\r\n1\r\nUPLOADS\r\n");
    folderBefore = SnapshotTree(dir.path());
  }
  std::map<std::string, std::string> folderBefore;
};

TEST_F(SysOpConsole, ListsTheBoardSinceTheDateAndLeavesTheListing) {
  REQUIRE_TERMINAL_EMULATOR();
  const std::string todayBefore = TodayText();
  StartDoor({"/S", "-06/15/24"});
  EXPECT_TRUE(console.WaitForText("SysOp Commandline Mode Activated!!!")) << console.Screen();
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  const std::string todayAfter = TodayText();
  EXPECT_EQ(console.ExitCode(), 0);

  std::string listing = ReadFileBytes(dir / "C/TEMP/SYSLIST.TXT");
  // Either day's date, should the run have crossed midnight.
  if (listing != SysOpListing(todayAfter)) {
    EXPECT_EQ(listing, SysOpListing(todayBefore));
  }
  // The total line stays on the screen, in yellow.
  int totalRow = 0;
  for (int row = 1; row <= ConsoleRun::kRows; ++row) {
    if (console.Row(row) == "TOTAL of 115k in 3 file(s)") totalRow = row;
  }
  ASSERT_NE(totalRow, 0) << console.Screen();
  ExpectAttribute(1, totalRow, 26, 14);

  auto after = SnapshotTree(dir.path());
  after.erase("C/TEMP/SYSLIST.TXT");
  EXPECT_EQ(after, folderBefore) << "the run changed or left more than its listing";
  ExpectBbsUnchanged();
}

TEST_F(SysOpConsole, WithNoFileSinceTheDateItSaysSoAndLeavesNothing) {
  REQUIRE_TERMINAL_EMULATOR();
  StartDoor({"/S", "-01/01/80"});
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 0);

  const std::string message = "No files since specified date of [01/01/80]";
  int row = 0;
  for (int r = 1; r <= ConsoleRun::kRows; ++r) {
    if (console.Row(r) == message) row = r;
  }
  ASSERT_NE(row, 0) << console.Screen();
  ExpectAttribute(1, row, 34, 9);
  ExpectAttribute(35, row, 8, 11);
  ExpectAttribute(43, row, 1, 9);

  EXPECT_FALSE(FileExists(dir / "C/TEMP/SYSLIST.TXT"));
  EXPECT_EQ(SnapshotTree(dir.path()), folderBefore) << "the run left something behind";
}

// An I/O stop of a SysOp run at the console is said once: on the screen, which stays as the
// door left it, and not again on standard error, which is the same terminal.
TEST_F(SysOpConsole, AnIoStopIsSaidOnce) {
  REQUIRE_TERMINAL_EMULATOR();
  std::filesystem::remove_all(dir / "C/TEMP");
  StartDoor({"/S"});
  ASSERT_TRUE(console.WaitForExit()) << console.Problem();
  EXPECT_EQ(console.ExitCode(), 3);
  const std::string line = "Runtime error 3 (path not found): C:\\TEMP\\SYSLIST.TXT";
  int rows = 0;
  for (int r = 1; r <= ConsoleRun::kRows; ++r) rows += console.Row(r) == line ? 1 : 0;
  EXPECT_EQ(rows, 1) << console.Screen();
}

// A signal that kills the door (one a SysOp may send by mistake, or a crash) finds the console
// put back in the modes it had before the door died, whatever the signal.
TEST_F(ConsoleDoor, AFatalSignalLeavesTheConsoleInItsOwnModes) {
  REQUIRE_TERMINAL_EMULATOR();
  WriteBoard(kBoard);
  for (int signalNumber : {SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV}) {
    SCOPED_TRACE(signalNumber);
    ConsoleRun run;
    termios before{};
    ASSERT_EQ(tcgetattr(run.SlaveFd(), &before), 0);
    ASSERT_TRUE(run.Start(TOVRAN_BINARY, {}, dir.path(), env)) << run.Problem();
    ASSERT_TRUE(run.WaitForText("[M]ake a Filelist, (Q)uit to BBS :")) << run.Screen();
    termios raw{};
    ASSERT_EQ(tcgetattr(run.SlaveFd(), &raw), 0);
    ASSERT_NE(ModesDifference(before, raw), "") << "the door had the console in raw mode";
    run.Signal(signalNumber);
    ASSERT_TRUE(run.WaitForExit(std::chrono::seconds(5))) << run.Problem();
    // It died of the signal (a sanitizer's handler may end it with its own exit code).
    EXPECT_NE(run.ExitCode(), 0);
    termios after{};
    ASSERT_EQ(tcgetattr(run.SlaveFd(), &after), 0);
    EXPECT_EQ(ModesDifference(before, after), "");
  }
}

}  // namespace
}  // namespace tovran
