// DOS file services as the door uses them: every failure is a DOS error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovran {

// The DOS error numbers the door reports (they become the program's exit code).
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosFileExists = 80,
  kDosReadPastEnd = 100,
  kDosWriteFailed = 101,
  kDosFileNotOpen = 103,
};

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// How an existing file is opened. Record files of the BBS are asked for read/write with sharing
// deny none (42h) so other nodes keep full access; the host opens them read-only, since the
// door writes none of them.
enum class OpenAccess { kRead, kWrite, kReadWrite };

// DOS file attributes for SetAttributes.
enum FileAttribute : std::uint8_t {
  kAttrNormal = 0x00,
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
};

class Files {
 public:
  virtual ~Files() = default;

  // Each returns kDosOk or a DOS error number. Paths are DOS paths, resolved by DosPaths.
  virtual int Open(std::string_view dosPath, OpenAccess access, FileHandle& handle) = 0;
  // Creates the file empty (an existing one is emptied), open for reading and writing.
  virtual int Create(std::string_view dosPath, FileHandle& handle) = 0;
  // Creates a file that must not exist yet, as DOS's "create new file" does: any entry of
  // that name, a symbolic link included, is kDosFileExists and is left alone. The file is
  // open for reading and writing and readable by the door's user only, for files that hold
  // the door's own memory.
  virtual int CreateNew(std::string_view dosPath, FileHandle& handle) = 0;
  virtual int Seek(FileHandle handle, std::int64_t offset) = 0;
  // Reads up to count bytes; got says how many came. Reading at the end gives got 0, no error.
  virtual int Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) = 0;
  // Writes all count bytes or reports kDosWriteFailed (a full disk included).
  virtual int Write(FileHandle handle, const void* data, std::size_t count) = 0;
  virtual int Size(FileHandle handle, std::int64_t& size) = 0;
  // The position after the last read or seek.
  virtual int Position(FileHandle handle, std::int64_t& position) = 0;
  virtual int Close(FileHandle handle) = 0;
  virtual int Erase(std::string_view dosPath) = 0;
  virtual int SetAttributes(std::string_view dosPath, std::uint8_t attributes) = 0;
};

// Positions at record index of recordSize bytes and reads the whole record: a short read is
// kDosReadPastEnd, as a typed file's read past its end is.
int ReadRecord(Files& files, FileHandle handle, std::int64_t index, std::size_t recordSize,
               void* buffer);

// Closes a handle if it is open and forgets it; errors are ignored.
void CloseQuietly(Files& files, FileHandle& handle);

}  // namespace tovran
