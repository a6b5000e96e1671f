// Every write to the listing, and its two failure stops: the run-time I/O stop, and the
// disk-full stop of the area totals block.
#pragma once

#include <cstddef>
#include <string_view>

#include "run/context.h"

namespace tovran {

// A line of the listing; a failure is the run-time I/O stop.
void ListingWriteLine(Door& door, std::string_view text);
// Room in the listing's buffer for one line (TextWriter::kRoom bytes with its line end),
// written in place and then committed; a listing that is not open is the I/O stop.
// Inline: the scan writes a line for every file.
inline char* ListingLineRoom(Door& door);
// The line of length characters in the room, its line end added; a failure is the I/O stop.
inline void ListingCommitLine(Door& door, char* line, std::size_t length);

// A write of the area totals block; a failure is the disk-full stop.
void GuardedListingWrite(Door& door, std::string_view text, bool lineEnd);
// The end of the area totals block: everything buffered goes to the disk, and a failure is
// the disk-full stop.
void GuardedListingFlush(Door& door);

// The listing could not be written whole (error err): it is deleted, and the run ends through
// the run-time I/O stop; a SysOp run that found no room says so.
[[noreturn]] void ListingWriteFailed(Door& door, DosError err);
// Out of space: the listing and the archive deleted, the message, back to the BBS.
[[noreturn]] void DiskFullStop(Door& door);

char* ListingLineRoom(Door& door) {
  char* room = door.files.listing.Room();
  if (!room) ListingWriteFailed(door, kDosFileNotOpen);
  return room;
}

void ListingCommitLine(Door& door, char* line, std::size_t length) {
  line[length++] = '\r';
  line[length++] = '\n';
  if (DosError err = door.files.listing.Commit(length); err != kDosOk)
    ListingWriteFailed(door, err);
}

}  // namespace tovran
