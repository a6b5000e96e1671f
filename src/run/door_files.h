// The files a run keeps: closing everything the door holds, deleting what a pass made, the
// paths of the pass's files and the BBS's record files opened for reading.
#pragma once

#include <string>
#include <string_view>

#include "run/context.h"

namespace tovran {

// Closes every file the door may hold, errors ignored; local attribute 7; in SysOp mode the
// program's banner follows on the local screen.
void CloseAllFiles(Door& door);
// The BBS's record files and the header, footer and configuration texts, which a retry of the
// transfer opens anew.
void CloseRetryFiles(Door& door);
void DeleteListing(Door& door);
void DeleteListingAndArchive(Door& door);
// After a failure: erases the listing and the archive only where this pass made them.
void DeleteMadeFiles(Door& door);

// Opens one of the BBS's record files for reading: the door writes none of them.
DosError OpenRecordFile(Door& door, std::string_view dosPath, FileHandle& handle);

// Takes the pass's lock on the listing or the archive (handle), created empty when missing and
// create is set; a file missing otherwise is not locked. Another door holding it ends the run
// through the run-time I/O stop, access denied, naming the path.
void LockPassFile(Door& door, const std::string& dosPath, bool create, FileHandle& handle);

// Whether dosPath names a file the door can open for reading (a file that cannot be opened
// counts as there, so that nothing is taken for the door's own that might not be).
bool FileThere(Door& door, const std::string& dosPath);

// The Extension of the chosen archiver; empty before one is chosen.
std::string_view ChosenExtension(const Door& door);
// The archive file of the chosen archiver: ArchiveBase + "." + Extension.
std::string ArchivePath(const Door& door);
// The archive as the caller and the SysOp are told its name: ArchiveName + "." + Extension.
std::string ArchiveDisplayName(const Door& door);

// The hint of a stop at a path that is not the door's to write: what the path leads to, as
// Files::NotOwnReason says it.
std::string NotOwnHint(std::string_view what);

constexpr std::string_view kBanner = "TOVRAN v4.5";

// What the SysOp is told beside the stop when a work file cannot be written.
constexpr const char* kNoSpaceHint = "no space left on its drive";
constexpr const char* kNotWritableHint =
    "the file there is read-only (or not the door's to write): it is left as it is";

}  // namespace tovran
