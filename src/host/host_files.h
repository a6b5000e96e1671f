// The DOS file services and path resolver on POSIX.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <unordered_map>

#include "host/own_files.h"
#include "platform/dos_paths.h"
#include "platform/files.h"

namespace tovran {

// Drive letters map to host directories (C: to /srv/bbs/c, as set); a path without a drive
// is taken from the current directory, which is the process's own unless one is given.
class HostDosPaths : public DosPaths {
 public:
  explicit HostDosPaths(std::string currentDirectory = ".");
  void MapDrive(char letter, std::string hostDirectory);
  // Every drive of the settings (letter to host folder).
  void MapDrives(const std::map<char, std::string>& drives);
  std::string Resolve(std::string_view dosPath) const override;
  // The folder resolved (and kept) as Resolve does, and the name. Empty for a path kept
  // already (Resolve answers it without a look) and for one whose last part is no name.
  std::string AsWritten(std::string_view dosPath) const override;
  std::optional<std::string> DriveFolder(char letter) const override;
  std::string DriveSetting(char letter) const override;
  // Each path is looked up on the disk once and then kept, its directories too, until this.
  // At most kMaxResolved paths are kept, so a board of many areas costs no more memory than a
  // small one: more start the store over (the folders and extended.dat are looked up again).
  void ForgetResolved() const override { resolved_.clear(); }
  static constexpr std::size_t kMaxResolved = 256;

 private:
  std::string ResolveOnDisk(std::string_view dosPath) const;
  std::string current_;
  std::map<char, std::string> drives_;
  mutable std::unordered_map<std::string, std::string> resolved_;
};

class HostFiles : public Files {
 public:
  explicit HostFiles(const DosPaths& paths) : paths_(paths) {}
  ~HostFiles() override;
  DosError Open(std::string_view dosPath, OpenAccess access, FileHandle& handle) override;
  DosError Create(std::string_view dosPath, FileHandle& handle) override;
  DosError CreateNew(std::string_view dosPath, FileHandle& handle) override;
  DosError Seek(FileHandle handle, std::int64_t offset) override;
  DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override;
  DosError Write(FileHandle handle, const void* data, std::size_t count) override;
  DosError Size(FileHandle handle, std::int64_t& size) override;
  DosError Position(FileHandle handle, std::int64_t& position) override;
  DosError Close(FileHandle handle) override;
  DosError Erase(std::string_view dosPath) override;
  DosError SetAttributes(std::string_view dosPath, std::uint8_t attributes) override;
  DosError OpenLocked(std::string_view dosPath, bool create, FileHandle& handle) override;
  DosError OpenRecord(std::string_view dosPath, FileHandle& handle) override;
  std::string NotOwnReason() const override { return notOwn_; }
  std::string NotOwnFileAt(std::string_view dosPath) override;
  DosError Replace(FileHandle handle, std::string_view dosPath) override;
  DosError ListFolder(std::string_view dosPath, std::vector<FolderEntry>& entries) override;

  // The BBS's files the run has opened (the call log is kept out of them too).
  const BbsFileSet& BbsFiles() const { return bbs_; }

  // Handles still open (for tests that check nothing is left open).
  std::size_t OpenCount() const { return open_.size(); }

 private:
  bool Known(FileHandle handle) const { return open_.count(handle) != 0; }
  DosError OpenAt(const std::string& host, OpenAccess access, FileHandle& handle);
  // Takes a file just created into the open files, to be erased if the door is killed.
  DosError KeepNew(int fd, const std::string& host, bool eraseIfKilled, FileHandle& handle);
  // Whether the open file fd may be written as the door's own; on a refusal it is closed and
  // notOwn_ says why.
  bool OwnFile(int fd);
  const DosPaths& paths_;
  BbsFileSet bbs_;
  std::string notOwn_;
  struct stat opened_ {};  // what the last open that succeeded opened
  std::map<FileHandle, std::string> open_;
  // Files made here and still open, with their slots of the fatal signals' erase list.
  std::map<FileHandle, int> unfinished_;
};

// The DOS error number for an errno value.
DosError DosErrorFromErrno(int err);

}  // namespace tovran
