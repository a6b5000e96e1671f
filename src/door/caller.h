// The caller's identity: the drop file, the caller's record as the board gives it, and the
// "Your User Info:" screen.
#pragma once

#include "run/context.h"

namespace tovran {

// The drop file opened by OpenDropFile, in two parts around the opening of the caller's line:
// the lines of the port, the rate and (DOOR32.SYS) the line's handle, then the lines of the
// name, the node and the caller's record number; the second part closes the file.
enum class DropFilePart { kPortAndRate, kCallerName };
void ReadDropFile(Door& door, DropFilePart part);

// The drop file's layout, by the file's name in any case: DOOR32.SYS (11 lines), DOOR.SYS (the
// 52-line layout), and DORINFOn.DEF for every other name.
enum class DropFileKind { kDorInfo, kDoorSys, kDoor32 };
DropFileKind DropFileKindOf(std::string_view path);
// Asks the board for CallerName's record; sets the caller's fields and AnsiPrefix.
void FindCaller(Door& door);
void ShowCallerInfo(Door& door);

// The port number of the drop file's port line: its 4th character as a digit, else 0.
std::uint8_t ComPortFromLine(std::string_view portLine);
// First name, a blank and last name (the first name alone without a last name), cut to 40
// and upper-cased.
CountedString<40> CallerNameFrom(std::string_view firstName, std::string_view lastName);

}  // namespace tovran
