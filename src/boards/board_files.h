// What the boards other than Renegade's share: a whole configuration file read through the
// door's files, text stored as UTF-8 brought to code page 437, and a moment's local date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "run/context.h"

namespace tovran {

// The whole file at dosPath; a file that cannot be opened or read is the I/O stop naming it.
std::string ReadBoardFile(Door& door, const std::string& dosPath);

// Whether a file can be opened for reading at dosPath.
bool BoardFileThere(Door& door, const std::string& dosPath);

// text in code page 437, replacing out: each UTF-8 character by its glyph, "?" where the PC
// has none (and for a byte that begins no character).
void Utf8ToCp437(std::string_view text, std::string& out);
// The same as a view: text itself where it is ASCII, else room holding its conversion.
std::string_view Utf8AsCp437(std::string_view text, std::string& room);
// Whether text holds a UTF-8 character of two bytes or more and no byte outside one: text a
// BBS of code page 437 stores as UTF-8.
bool LooksLikeUtf8(std::string_view text);

// The local date of that moment, MM/DD/YY.
std::string LocalDateText(std::int64_t utcSeconds);

// The door's clock as a moment (seconds since 1970), read as local time; the host's clock
// where the platform has none.
std::int64_t DoorNow(Door& door);

// The folder path with a separator at its end, for a file name to follow.
std::string FolderPath(std::string_view folder);

// A file name that stays in its folder: not empty, no separator, no drive, no "..".
bool PlainFileName(std::string_view name);

// The last name of the BBS's folder (tovran.cfg line 1), "RG" for C:\RG\: the board's name where
// its files keep none the door reads.
std::string BbsFolderName(const Door& door);

}  // namespace tovran
