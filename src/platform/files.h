// DOS file services as the door uses them: every failure is a DOS error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tovran {

// The answer of every file service: kDosOk or the DOS error number of the failure (it becomes
// the program's exit code). An answer is never dropped by accident: a caller that does not
// care says so with IgnoreError.
enum class [[nodiscard]] DosError : int{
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
using enum DosError;

// The DOS error number, as the run-time stop and the exit code report it.
constexpr int DosNumber(DosError error) {
  return static_cast<int>(error);
}

// The first failure of two steps that both ran (a close after a failed read, say).
constexpr DosError FirstError(DosError first, DosError second) {
  return first != kDosOk ? first : second;
}

// Drops an answer on purpose; the caller says why beside the call.
constexpr void IgnoreError(DosError) {}

// Writes the number (for test output and logs).
std::ostream& operator<<(std::ostream& out, DosError error);

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// How an existing file is opened; the host opens it for exactly that.
enum class OpenAccess { kRead, kWrite, kReadWrite };

// DOS file attributes for SetAttributes.
enum FileAttribute : std::uint8_t {
  kAttrNormal = 0x00,
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
};

// One entry of a folder as ListFolder gives it.
struct FolderEntry {
  std::string name;
  bool folder = false;
  std::int64_t modified = 0;  // Unix seconds
  std::int64_t size = 0;      // bytes, for a file
};

class Files {
 public:
  virtual ~Files() = default;

  // Paths are DOS paths, resolved by DosPaths. On failure handle is kNoFile: kDosFileNotFound
  // for a missing file, kDosPathNotFound for a missing folder, kDosAccessDenied when the file
  // may not be opened so, kDosTooManyOpenFiles when no handle is left.
  virtual DosError Open(std::string_view dosPath, OpenAccess access, FileHandle& handle) = 0;
  // Creates the file empty (an existing one is emptied), open for reading and writing. On
  // failure handle is kNoFile: kDosPathNotFound for a missing folder, kDosAccessDenied for a
  // file that may not be written or a name taken by a folder.
  virtual DosError Create(std::string_view dosPath, FileHandle& handle) = 0;
  // Creates a file that must not exist yet, as DOS's "create new file" does: any entry of
  // that name, a symbolic link included, is kDosFileExists and is left alone. The file is
  // open for reading and writing and readable by the door's user only, for files that hold
  // the door's own memory. Other failures answer as Create's do; handle is then kNoFile.
  virtual DosError CreateNew(std::string_view dosPath, FileHandle& handle) = 0;
  // Moves to offset bytes from the start: kDosFileNotOpen for a handle not open, and a
  // negative offset is refused (kDosReadPastEnd) with the position left where it was.
  virtual DosError Seek(FileHandle handle, std::int64_t offset) = 0;
  // Reads up to count bytes; got says how many came. Reading at the end gives got 0, no error.
  // On failure got is 0: kDosFileNotOpen for a handle not open, kDosAccessDenied for one not
  // open for reading, kDosReadPastEnd for a read the disk refused.
  virtual DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) = 0;
  // Writes all count bytes or reports kDosWriteFailed (a full disk included); kDosFileNotOpen
  // for a handle not open, kDosAccessDenied for one not open for writing.
  virtual DosError Write(FileHandle handle, const void* data, std::size_t count) = 0;
  // The file's length in bytes; on failure size is 0: kDosFileNotOpen for a handle not open.
  virtual DosError Size(FileHandle handle, std::int64_t& size) = 0;
  // The position after the last read or seek; on failure position is 0: kDosFileNotOpen for
  // a handle not open.
  virtual DosError Position(FileHandle handle, std::int64_t& position) = 0;
  // Lets go of the handle, whatever the answer: kDosFileNotOpen for a handle not open,
  // kDosWriteFailed when what was written could not be kept.
  virtual DosError Close(FileHandle handle) = 0;
  // kDosFileNotFound for a missing file, kDosPathNotFound for a missing folder,
  // kDosAccessDenied for a file that may not be erased.
  virtual DosError Erase(std::string_view dosPath) = 0;
  // kDosFileNotFound for a missing file, kDosPathNotFound for a missing folder,
  // kDosAccessDenied when the attributes may not be changed.
  virtual DosError SetAttributes(std::string_view dosPath, std::uint8_t attributes) = 0;
  // Opens dosPath (created empty when missing and create is set) and takes an exclusive
  // advisory lock on it, held until the handle is closed: kDosAccessDenied when another holder
  // has it, kDosFileNotFound when it is missing and not to be created, kDosPathNotFound when
  // it cannot be created there; handle is then kNoFile. Where there is nothing to lock (a
  // device), handle stays kNoFile and the answer is kDosOk.
  virtual DosError OpenLocked(std::string_view dosPath, bool create, FileHandle& handle) = 0;
  // Opens one of the BBS's own files for reading, as Open does; the host then keeps the door
  // from writing that file under any name for the rest of the run.
  virtual DosError OpenRecord(std::string_view dosPath, FileHandle& handle) {
    return Open(dosPath, OpenAccess::kRead, handle);
  }
  // Create, CreateNew and OpenLocked answer kDosAccessDenied for a path that is not the door's
  // to write (a symbolic link, a file of other names, one of the BBS's files): what it was,
  // for the SysOp ("a symbolic link to ..."), until the next such call; empty otherwise.
  virtual std::string NotOwnReason() const { return {}; }
  // What dosPath would be refused as, looked at without opening or changing anything (for a
  // check of the setup): NotOwnReason's words, empty when nothing is wrong there.
  virtual std::string NotOwnFileAt(std::string_view /*dosPath*/) { return {}; }
  // Puts the file open on handle, made by CreateNew, in dosPath's place in one step and lets
  // go of the handle, so a reader finds the old file or the new one whole, never a part. The
  // new file gets the mode of the file it replaces, else readable by all (0644). A link at
  // dosPath is replaced itself, not followed. On failure the handle is still let go of and the
  // file stays under its own name: kDosFileNotOpen for a handle not open, kDosAccessDenied
  // when dosPath may not be replaced (a folder, a read-only file), kDosPathNotFound for a
  // missing folder, kDosWriteFailed when what was written could not be kept.
  virtual DosError Replace(FileHandle handle, std::string_view dosPath) = 0;
  // The entries of the folder (not "." nor ".."), in no set order, for boards that are
  // folders of files: kDosPathNotFound for a missing folder (or a name that is no folder),
  // kDosAccessDenied for one that may not be read; entries is empty then.
  virtual DosError ListFolder(std::string_view dosPath, std::vector<FolderEntry>& entries) = 0;
};

// Positions at record index of recordSize bytes and reads the whole record: a short read is
// kDosReadPastEnd, as a typed file's read past its end is.
DosError ReadRecord(Files& files, FileHandle handle, std::int64_t index, std::size_t recordSize,
                    void* buffer);

// Closes a handle if it is open and forgets it; errors are ignored.
void CloseQuietly(Files& files, FileHandle& handle);

// Closes a handle if it is open and forgets it either way; the close's answer (kDosOk when
// nothing was open).
DosError CloseChecked(Files& files, FileHandle& handle);

}  // namespace tovran
