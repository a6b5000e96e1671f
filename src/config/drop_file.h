// The drop file the BBS writes for the call: which file it is, its layouts as one table per
// format, and the facts read from it for the door (port, rate, line, node, caller).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "run/context.h"

namespace tovran {

// The drop file's layout, by the file's name in any case: DOOR32.SYS (11 lines), DOOR.SYS (the
// 52-line layout), and DORINFOn.DEF for every other name.
enum class DropFileKind { kDorInfo, kDoorSys, kDoor32 };
DropFileKind DropFileKindOf(std::string_view path);

// The drop file is read in two parts around the opening of the caller's line: the lines of
// the port, the rate and (DOOR32.SYS) the line's handle, then the lines of the name, the node
// and the caller's record number.
enum class DropFilePart { kPortAndRate, kCallerName };

// What one line of a drop file tells.
enum class DropField {
  kComPort,     // COM1 or COM1: (COM0 a local call): the port is the 4th character
  kLineKind,    // 0 a local call, 1 serial, 2 telnet
  kLineHandle,  // the line's descriptor
  kRate,        // alone (2400) or with the framing after it (38400 BAUD,N,8,1)
  kNode,
  kUserNumber,  // the caller's record number in users.dat, where the BBS numbers alike
  kFirstName,
  kLastName,
  kUserName,     // the whole name
  kAlias,        // taken in place of the name where it is not blank
  kMinutesLeft,  // the caller's time left for the call
  kSecondsLeft,  // the same in seconds (DOOR.SYS), taken before the minutes
  kSecurity,     // the caller's security level
  kGraphics,     // DORINFO's 0 none, 1 ANSI; DOOR.SYS's GR or NG; DOOR32.SYS's 0 ASCII, 1 ANSI...
};
// The part of the file a field is read in: the line's fields first, every other with the caller.
constexpr DropFilePart PartOf(DropField field) {
  switch (field) {
    case DropField::kComPort:
    case DropField::kLineKind:
    case DropField::kLineHandle:
    case DropField::kRate:
      return DropFilePart::kPortAndRate;
    default:
      return DropFilePart::kCallerName;
  }
}

// One row of a layout: the field on a line (from 1), of which the first `capacity`
// characters count. A layout's rows go down the file, the first part's before the second's.
struct DropLine {
  int line;
  DropField field;
  std::size_t capacity;
};
std::span<const DropLine> DropFileLayout(DropFileKind kind);

// The facts of a drop file, each set by the part that reads it.
struct DropFileFacts {
  std::uint8_t comPort = 0;
  CountedString<10> rateText;      // as written
  std::uint16_t rate = 0;          // 0: none the line can be set to
  std::int32_t bitsPerSecond = 0;  // the number the rate line begins with, any; 0: none
  std::optional<std::int32_t> lineHandle;
  std::int32_t node = 0;        // 0: none
  std::int32_t userNumber = 0;  // 0: none
  CountedString<40> callerName;
  // The caller's time left for the call, in seconds; none where the file does not say.
  std::optional<std::int32_t> secondsLeft;
  std::int32_t security = -1;  // -1: none given
  std::int8_t graphics = -1;   // 1 the caller's terminal takes ANSI, 0 not, -1 not told
};
// Reads one part's lines from the open file by the layout's table; the first part from the
// file's first line, the second from the line after the first part's last.
DropFileFacts ReadDropLines(TextReader& drop, DropFileKind kind, DropFilePart part);

// Caller mode only: opens the drop file: the one the command line names, else tovran.cfg's
// line 5 with its *N filled in from the command line's node.
void OpenDropFile(Door& door);
// The drop file OpenDropFile opens.
std::string DropFileInUse(const Door& door);
// The part of the open drop file, by the layout its name gives.
DropFileFacts ReadDropFilePart(Door& door, DropFilePart part);
// Closes the drop file once read; a read that failed part way stops the run.
void CloseDropFile(Door& door);

// The port number of a port line: its 4th character as a digit, else 0.
std::uint8_t ComPortFromLine(std::string_view portLine);
// The rate a rate line gives the line, 0 for none.
std::uint16_t LineRateFromText(std::string_view rateLine);
// The number a rate line begins with, whatever rate it is (115200 too); 0 for none.
std::int32_t BitsPerSecondFromText(std::string_view rateLine);
// First name, a blank and last name (the first name alone without a last name), cut to 40
// and upper-cased.
CountedString<40> CallerNameFrom(std::string_view firstName, std::string_view lastName);

}  // namespace tovran
