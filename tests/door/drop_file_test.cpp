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
};

TEST(ReadDropLines, EachFieldComesFromItsFormatsLine) {
  const LayoutCase kCases[] = {
      // Line 1 "1" is a remote call's line kind: COM1, whose line is line 2's handle.
      {"DOOR32.SYS", 11, 1, "3", 2, 11, 5, "7"},  // the alias of line 7
      // "1" names no port (it has no 4th character).
      {"DOOR.SYS", 52, 0, "2", -1, 4, 26, "36"},
      // The first and last name of lines 7 and 8; no node, no record number.
      {"DORINFO1.DEF", 8, 0, "5", -1, 0, 0, "7 8"},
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
    CloseDropFile(f.door);
    EXPECT_FALSE(f.door.files.dropFile.IsOpen());
  }
}

}  // namespace
}  // namespace tovran::testing
