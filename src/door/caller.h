// The caller's identity: the drop file, renegade.dat's main record, the caller's users.dat
// record, and the "Your User Info:" screen.
#pragma once

#include "run/context.h"

namespace tovran {

// renegade.dat from BbsPath: keeps the main record and sets DataPath.
void ReadSystemRecord(Door& door);
// The drop file opened by OpenDropFile, in two parts around the opening of the caller's line:
// lines 1 to 5 (the port and the rate line), then lines 6 to 8 (the name); the second part
// closes the file.
enum class DropFilePart { kPortAndRate, kCallerName };
void ReadDropFile(Door& door, DropFilePart part);
// Searches users.dat for CallerName; sets the caller's fields and AnsiPrefix.
void FindCaller(Door& door);
void ShowCallerInfo(Door& door);

// The port number of the drop file's port line: its 4th character as a digit, else 0.
std::uint8_t ComPortFromLine(std::string_view portLine);
// First name, a blank and last name (the first name alone without a last name), cut to 40
// and upper-cased.
CountedString<40> CallerNameFrom(std::string_view firstName, std::string_view lastName);

}  // namespace tovran
