// DOS file services held in memory, for runs that must not touch the disk (fuzzing): paths are
// DOS paths with "\" or "/", case ignored, "." and ".." taken out; a folder is there while it
// holds a file; every change is logged.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tovran::testing {

class MemoryFiles : public Files {
 public:
  // The name a DOS path stands for: upper case, "\" between the parts; nullopt when the path
  // climbs above its start with "..".
  static std::optional<std::string> Key(std::string_view dosPath);

  void Put(std::string_view dosPath, std::string bytes);
  // The file's bytes, or null when there is none.
  const std::string* Get(std::string_view dosPath) const;

  std::map<std::string, std::string> files;  // by key
  std::set<std::string> created;             // keys of files created (an existing one emptied)
  std::set<std::string> written;             // keys of files written to
  std::set<std::string> erased;              // keys of files erased
  int climbs = 0;                            // paths refused for climbing out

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
  // The lock is held by the handle until it is closed; a second holder is refused with
  // kDosAccessDenied, as the host's advisory lock refuses it.
  DosError OpenLocked(std::string_view dosPath, bool create, FileHandle& handle) override;
  DosError Replace(FileHandle handle, std::string_view dosPath) override;
  // The files and folders right below the folder, their names upper case as the keys hold
  // them, every date 0; the root ("" or "\\") is a folder while any file is there.
  DosError ListFolder(std::string_view dosPath, std::vector<FolderEntry>& entries) override;

  std::size_t OpenCount() const { return open_.size(); }
  std::size_t LockCount() const;

 private:
  struct Opened {
    std::string key;
    std::int64_t position = 0;
  };
  Opened* Find(FileHandle handle);
  bool FolderThere(const std::string& key) const;
  std::map<FileHandle, Opened> open_;
  std::map<std::string, FileHandle> locks_;  // by key: the handle that holds the lock
  FileHandle next_ = 3;
};

}  // namespace tovran::testing
