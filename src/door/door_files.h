// Closing everything the door holds and deleting what a pass made.
#pragma once

#include "door/door.h"

namespace tovran {

// Closes every file the door may hold, errors ignored; local attribute 7; in SysOp mode the
// program's banner follows on the local screen.
void CloseAllFiles(Door& door);
void DeleteListing(Door& door);
void DeleteListingAndArchive(Door& door);

// The normal way out: exit code 0, the caller's colour reset in caller mode. Does not return.
[[noreturn]] void ReturnToBbs(Door& door);
// SelectColor(slot), then the text, with or without a line end.
void EchoChoice(Door& door, int slot, std::string_view text, bool lineEnd);
// "Retry" echoed; the BBS files and the header, footer and configuration texts closed.
void PrepareRetry(Door& door);

// Opens one of the BBS's record files. The door asks DOS for the shared mode of the run
// (read/write, deny none) so the BBS and other nodes keep full access; since it writes none
// of them, the host file is opened for reading only.
int OpenRecordFile(Door& door, std::string_view dosPath, FileHandle& handle);

// Takes the pass's lock on the listing or the archive (handle), created empty when missing and
// create is set; a file missing otherwise is not locked. Another door holding it ends the run
// through the run-time I/O stop, access denied, naming the path.
void LockPassFile(Door& door, const std::string& dosPath, bool create, FileHandle& handle);

// The archive file of the chosen archiver: ArchiveBase + "." + Extension.
std::string ArchivePath(const Door& door);

constexpr std::string_view kBanner = "TOVRAN v4.5";

}  // namespace tovran
