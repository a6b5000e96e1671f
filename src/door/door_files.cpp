// Closing the door's files and deleting the listing and the archive.
#include "door/door_files.h"

#include "terminal/output.h"

namespace tovran {
namespace {

// The BBS's record files, which a retry opens anew.
void CloseRecordFiles(Files& files, DoorFiles& f) {
  CloseQuietly(files, f.usersDat);
  CloseQuietly(files, f.renegadeDat);
  CloseQuietly(files, f.fbasesDat);
  CloseQuietly(files, f.dirFile);
  CloseQuietly(files, f.scnFile);
  CloseQuietly(files, f.extendedDat);
}

}  // namespace

void CloseAllFiles(Door& door) {
  Files& files = *door.platform.files;
  DoorFiles& f = door.files;
  CloseRecordFiles(files, f);
  CloseQuietly(files, f.listingForSize);
  if (f.listing.IsOpen()) f.listing.Close();
  f.header.Close();
  f.footer.Close();
  f.dropFile.Close();
  f.tovranCfg.Close();
  f.tovranNoCfg.Close();
  door.platform.screen->SetAttribute(7);
  if (door.state.SysOpMode) door.platform.screen->WriteLine(kBanner);
}

void ReturnToBbs(Door& door) {
  WriteLine(door, "");
  if (!door.state.SysOpMode && !door.state.AnsiPrefix.empty()) {
    std::string reset = door.state.AnsiPrefix.Str();
    reset.append("0;37m");
    WriteLine(door, reset);
  }
  CloseAllFiles(door);
  door.fileMode = door.state.SavedFileMode;
  RestoreScreen(door);
  throw ProgramEnd{0};
}

void EchoChoice(Door& door, int slot, std::string_view text, bool lineEnd) {
  SelectColor(door, slot);
  if (lineEnd) {
    WriteLine(door, text);
  } else {
    WriteText(door, text);
  }
}

void PrepareRetry(Door& door) {
  EchoChoice(door, 5, "Retry", true);
  Files& files = *door.platform.files;
  DoorFiles& f = door.files;
  CloseRecordFiles(files, f);
  f.header.Close();
  f.footer.Close();
  f.tovranCfg.Close();
}

void DeleteListing(Door& door) {
  door.files.listing.Abandon();
  door.platform.files->Erase(door.config.ListingPath.View());
}

int OpenRecordFile(Door& door, std::string_view dosPath, FileHandle& handle) {
  return door.platform.files->Open(dosPath, OpenAccess::kRead, handle);
}

std::string ArchivePath(const Door& door) {
  std::string path = door.config.ArchiveBase.Str();
  path.push_back('.');
  int choice = door.state.ArchiverChoice;
  if (choice >= 1 && choice <= kMaxArchivers) path.append(door.config.Archivers[choice].Extension.View());
  return path;
}

void DeleteListingAndArchive(Door& door) {
  DeleteListing(door);
  // Before an archiver is chosen there is no archive to delete. An empty ArchiveBase still
  // names an archive: "." and the extension, in the door's directory.
  int choice = door.state.ArchiverChoice;
  if (choice >= 1 && choice <= kMaxArchivers) door.platform.files->Erase(ArchivePath(door));
}

}  // namespace tovran
