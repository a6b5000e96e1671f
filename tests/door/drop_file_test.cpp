// The drop file's layouts as tables: each format's fields read from the lines its format puts
// them on, the second part read on from where the first stopped.
#include "config/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_run.h"

namespace tovran::testing {
namespace {

// A file of lineCount lines in which every line holds its own number, so that each field
// read shows the line it came from.
std::string NumberedLines(int lineCount) {
  std::vector<std::string> lines;
  for (int n = 1; n <= lineCount; ++n) lines.push_back(std::to_string(n));
  return CrLfLines(lines);
}

struct LayoutCase {
  const char* fileName;
  int lineCount;
  std::uint8_t comPort;
  const char* rateText;
  int handle;  // -1: none
  std::int32_t node;
  std::int32_t userNumber;
  const char* callerName;
  int secondsLeft;  // -1: none
};

TEST(ReadDropLines, EachFieldComesFromItsFormatsLine) {
  const LayoutCase kCases[] = {
      // Line 1 "1" is a remote call's line kind: COM1, whose line is line 2's handle.
      // The alias of line 7, the minutes left of line 9.
      {"DOOR32.SYS", 11, 1, "3", 2, 11, 5, "7", 9 * 60},
      // "1" names no port (it has no 4th character); line 18's seconds before line 19's minutes.
      {"DOOR.SYS", 52, 0, "2", -1, 4, 26, "36", 18},
      // The first and last name of lines 7 and 8; no node, no record number; a file that
      // ends before line 12 gives no time, one that has it gives its minutes.
      {"DORINFO1.DEF", 8, 0, "5", -1, 0, 0, "7 8", -1},
      {"DORINFO1.DEF", 13, 0, "5", -1, 0, 0, "7 8", 12 * 60},
  };
  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.fileName);
    DoorOnFake f;
    WriteFileBytes(f.dir / c.fileName, NumberedLines(c.lineCount));
    f.door.config.DropFilePath = c.fileName;
    OpenDropFile(f.door);
    const DropFileFacts first = ReadDropFilePart(f.door, DropFilePart::kPortAndRate);
    EXPECT_EQ(first.comPort, c.comPort);
    EXPECT_EQ(first.rateText.Str(), c.rateText);
    EXPECT_EQ(first.lineHandle.value_or(-1), c.handle);
    const DropFileFacts second = ReadDropFilePart(f.door, DropFilePart::kCallerName);
    EXPECT_EQ(second.node, c.node);
    EXPECT_EQ(second.userNumber, c.userNumber);
    EXPECT_EQ(second.callerName.Str(), c.callerName);
    EXPECT_EQ(second.secondsLeft.value_or(-1), c.secondsLeft);
    CloseDropFile(f.door);
    EXPECT_FALSE(f.door.files.dropFile.IsOpen());
  }
}

// DOOR.SYS gives the time twice: the seconds count where they are a number, else the minutes.
TEST(ReadDropLines, TheTimeLeftOfDoorSys) {
  struct Case {
    const char* seconds;
    const char* minutes;
    int secondsLeft;  // -1: none
  };
  const Case kCases[] = {
      {"7560", "126", 7560}, {"", "126", 7560}, {" 90 ", "", 90},     {"x", "5", 300},
      {"", "", -1},          {"-5", "-1", -1},  {"", "10000001", -1}, {"0", "3", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.seconds) + " / " + c.minutes);
    std::vector<std::string> lines(52, "");
    lines[17] = c.seconds;
    lines[18] = c.minutes;
    DoorOnFake f;
    WriteFileBytes(f.dir / "DOOR.SYS", CrLfLines(lines));
    f.door.config.DropFilePath = "DOOR.SYS";
    OpenDropFile(f.door);
    ReadDropFilePart(f.door, DropFilePart::kPortAndRate);
    const DropFileFacts second = ReadDropFilePart(f.door, DropFilePart::kCallerName);
    EXPECT_EQ(second.secondsLeft.value_or(-1), c.secondsLeft);
    CloseDropFile(f.door);
  }
}

// A drop file's node number has -N's range, 1 to 65535: one beyond it names no node.
TEST(ReadDropLines, TheNodeNumberHasTheCommandLinesRange) {
  const struct {
    const char* line;
    std::int32_t node;
  } kCases[] = {{"1", 1}, {"65535", 65535}, {"65536", 0}, {"999999999", 0}, {"0", 0}, {"-3", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    DoorOnFake f;
    std::vector<std::string> lines{"0", "0",   "38400", "BBS", "1",   "John Smith",
                                   "",  "100", "60",    "1",   c.line};
    WriteFileBytes(f.dir / "DOOR32.SYS", CrLfLines(lines));
    f.door.config.DropFilePath = "DOOR32.SYS";
    OpenDropFile(f.door);
    [[maybe_unused]] const DropFileFacts first =
        ReadDropFilePart(f.door, DropFilePart::kPortAndRate);
    EXPECT_EQ(ReadDropFilePart(f.door, DropFilePart::kCallerName).node, c.node);
    CloseDropFile(f.door);
  }
}

TEST(ReadDropLines, TheRateAsAnEstimateTakesAnyNumber) {
  EXPECT_EQ(BitsPerSecondFromText("115200"), 115200);
  EXPECT_EQ(LineRateFromText("115200"), 0);
  EXPECT_EQ(BitsPerSecondFromText("38400 BAUD,N,8,1"), 38400);
  EXPECT_EQ(BitsPerSecondFromText("0"), 0);
  EXPECT_EQ(BitsPerSecondFromText("LOCAL"), 0);
}

}  // namespace
}  // namespace tovran::testing
