// tovran.cfg: the positional configuration file read at the start of every pass, and the
// drop file it names.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

// Reads tovran.cfg from the current directory into DoorConfig, the colour numbers of the nine
// slots and AutoQuit. In SysOp mode it only empties the tables.
void LoadConfig(Door& door);
// Caller mode only: upper-cases ListingPath and ArchiveBase and opens the drop file.
void OpenDropFile(Door& door);
// Upper-cases the Extension of archivers 1 to ArchiverCount.
void UpperCaseExtensions(Door& door);

// The pieces of one configuration line, as LoadConfig stores them.
ArchiverEntry ParseArchiverLine(std::string_view line);
ProtocolEntry ParseProtocolLine(std::string_view line);
// Nine colour numbers split off the colour line; element 0 unused.
std::array<CountedString<50>, kColorSlots + 1> SplitColorLine(std::string_view line);
// An excluded area name as the scan compares it: upper-cased, ".DIR" appended, cut to 12.
CountedString<12> ExcludedDirName(std::string_view name);

}  // namespace tovran
