// A Files that fails one chosen call with a chosen DOS error and logs every call, wrapped
// around another Files (the host's over a temporary directory, or any other).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/files_wrapper.h"

namespace tovran::testing {

enum class FileOp {
  kOpen,
  kCreate,
  kCreateNew,
  kSeek,
  kRead,
  kWrite,
  kSize,
  kPosition,
  kClose,
  kErase,
  kSetAttributes,
  kLock,  // an open with the advisory lock
  kReplace,
};

std::string_view FileOpName(FileOp op);

// One call as the door made it.
struct FileCall {
  FileOp op = FileOp::kOpen;
  std::string path;                 // the DOS path given, or the one the handle was opened with
  FileOp openedBy = FileOp::kOpen;  // for a call on a handle: how the handle came to be
  std::int64_t written = 0;         // for a write: the bytes written to the handle before it
  std::size_t count = 0;            // for a read or a write: the bytes asked for
  DosError result = kDosOk;
};

class FaultFiles : public FilesWrapper {
 public:
  using FilesWrapper::FilesWrapper;

  // Call number failAt (counted from 1) fails with failWith and does nothing else, except that
  // a failed close still lets go of the handle, as DOS does. 0 fails nothing.
  int failAt = 0;
  DosError failWith = kDosWriteFailed;
  std::vector<FileCall> calls;

  bool Failed() const { return failAt > 0 && static_cast<int>(calls.size()) >= failAt; }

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
  DosError Replace(FileHandle handle, std::string_view dosPath) override;

 private:
  struct Opened {
    std::string path;
    FileOp by = FileOp::kOpen;
    std::int64_t written = 0;
  };
  // Logs the call; true when this is the one to fail.
  bool Next(FileOp op, std::string_view path, FileHandle handle = kNoFile, std::size_t count = 0);
  DosError Done(DosError result) {
    calls.back().result = result;
    return result;
  }
  std::map<FileHandle, Opened> handles_;
};

}  // namespace tovran::testing
