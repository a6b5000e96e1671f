// tovran.cfg: the positional configuration file read at the start of every pass, and the
// paths it gives as the call uses them.
#pragma once

#include <string>
#include <string_view>

#include "run/context.h"

namespace tovran {

// Reads tovran.cfg from the current directory into DoorConfig, the colour numbers of the nine
// slots and AutoQuit. In SysOp mode it only empties the tables.
void LoadConfig(Door& door);
// Caller mode only: upper-cases ListingPath and ArchiveBase, as the call makes its files.
void UpperCaseWorkPaths(Door& door);
// Caller mode, once the drop file has been read: fills in *N in ListingPath and ArchiveBase
// with the node number, the command line's or else the drop file's.
void FillNodeInPaths(Door& door);

// The path of tovran.cfg's line `line` with its *N filled in. With no node known, or a filled
// path longer than the line holds, the door cannot tell which file is meant: it stops as it
// does on a path that is not there, the hint saying how to give the node.
CountedString<40> ConfigPathWithNode(const CountedString<40>& path, int line, std::int32_t node,
                                     const char* hint);

// "*N" (in either case) in a path of tovran.cfg stands for the node number; no DOS file name
// can hold a "*", so no other path changes.
bool HasNodeMark(std::string_view path);
std::string WithNodeNumber(std::string_view path, std::int32_t node);
// Upper-cases the Extension of archivers 1 to ArchiverCount.
void UpperCaseExtensions(Door& door);

// The pieces of one configuration line, as LoadConfig stores them.
ArchiverEntry ParseArchiverLine(std::string_view line);
ProtocolEntry ParseProtocolLine(std::string_view line);
// Where the blank that ends a Command's program is looked for: an archiver's anywhere in its
// Command (a blank before the comma leaves no program), a protocol's only after the comma that
// ends its name, so that a name may hold blanks.
enum class ProgramBlank { kFirstOfCommand, kFirstAfterComma };
// A Command as the door runs it: the program from after its first comma (its first character
// when it has none) up to and including the blank that ends it, and the tail after that
// blank. With no such blank the program is the rest of the Command and the tail is empty.
struct CommandParts {
  std::string_view program;
  std::string_view tail;
  // The program without the blank that ends it.
  std::string_view Name() const;
};
CommandParts SplitCommand(std::string_view command, ProgramBlank blank);

// Nine colour numbers split off the colour line; element 0 unused.
std::array<CountedString<50>, kColorSlots + 1> SplitColorLine(std::string_view line);
// An excluded area name as the scan compares it: upper-cased, ".DIR" appended, cut to 12.
CountedString<12> ExcludedDirName(std::string_view name);
// The whole entry and ".DIR", as the boards with longer codes compare it (case ignored).
CountedString<255> ExcludedCode(std::string_view name);

}  // namespace tovran
