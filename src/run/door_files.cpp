// Closing the door's files and deleting the listing and the archive.
#include "run/door_files.h"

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
  CloseQuietly(files, f.listingLock);
  CloseQuietly(files, f.archiveLock);
  // Everything is given back here, whatever the state of each file.
  if (f.listing.IsOpen()) IgnoreError(f.listing.Close());
  f.header.Close();
  f.footer.Close();
  f.dropFile.Close();
  f.tovranCfg.Close();
  f.tovranNoCfg.Close();
  door.platform.screen->SetAttribute(7);
  if (door.state.SysOpMode) door.platform.screen->WriteLine(kBanner);
}

void CloseRetryFiles(Door& door) {
  DoorFiles& f = door.files;
  CloseRecordFiles(*door.platform.files, f);
  f.header.Close();
  f.footer.Close();
  f.tovranCfg.Close();
}

void DeleteListing(Door& door) {
  door.files.listing.Abandon();
  // A listing that is not there (or cannot go: a read-only file stays) leaves nothing to do.
  IgnoreError(door.platform.files->Erase(door.config.ListingPath.View()));
  door.files.listingMade = false;
}

void DeleteMadeFiles(Door& door) {
  door.files.listing.Abandon();
  if (door.files.listingMade) DeleteListing(door);
  if (door.files.archiveMade) {
    IgnoreError(door.platform.files->Erase(ArchivePath(door)));  // as for the listing
    door.files.archiveMade = false;
  }
}

DosError OpenRecordFile(Door& door, std::string_view dosPath, FileHandle& handle) {
  return door.platform.files->OpenRecord(dosPath, handle);
}

void LockPassFile(Door& door, const std::string& dosPath, bool create, FileHandle& handle) {
  Files& files = *door.platform.files;
  CloseQuietly(files, handle);
  DosError err = files.OpenLocked(dosPath, create, handle);
  if (err == kDosFileNotFound && !create) return;
  if (err == kDosAccessDenied) {
    if (std::string why = files.NotOwnReason(); !why.empty())
      throw IoStop{DosNumber(err), dosPath, NotOwnHint(why)};
  }
  CheckIo(err, dosPath);
}

std::string NotOwnHint(std::string_view what) {
  return "it is " + std::string(what) + ", not a file of the door's own: it is left as it is";
}

bool FileThere(Door& door, const std::string& dosPath) {
  Files& files = *door.platform.files;
  FileHandle handle = kNoFile;
  const DosError err = files.Open(dosPath, OpenAccess::kRead, handle);
  CloseQuietly(files, handle);
  return err != kDosFileNotFound && err != kDosPathNotFound;
}

std::string_view ChosenExtension(const Door& door) {
  int choice = door.state.ArchiverChoice;
  if (choice < 1 || choice > kMaxArchivers) return {};
  return door.config.Archivers[choice].Extension.View();
}

std::string ArchivePath(const Door& door) {
  std::string path = door.config.ArchiveBase.Str();
  path.push_back('.');
  path.append(ChosenExtension(door));
  return path;
}

std::string ArchiveDisplayName(const Door& door) {
  std::string name = door.state.ArchiveName.Str();
  name.push_back('.');
  name.append(ChosenExtension(door));
  return name;
}

void DeleteListingAndArchive(Door& door) {
  DeleteListing(door);
  // Before an archiver is chosen there is no archive to delete. An empty ArchiveBase still
  // names an archive: "." and the extension, in the door's directory.
  int choice = door.state.ArchiverChoice;
  if (choice >= 1 && choice <= kMaxArchivers)
    IgnoreError(door.platform.files->Erase(ArchivePath(door)));  // as for the listing
  door.files.archiveMade = false;
}

}  // namespace tovran
