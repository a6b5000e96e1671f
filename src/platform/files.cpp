// Helpers over the DOS file services.
#include "platform/files.h"

#include <ostream>

namespace tovran {

std::ostream& operator<<(std::ostream& out, DosError error) {
  return out << DosNumber(error);
}

DosError ReadRecord(Files& files, FileHandle handle, std::int64_t index, std::size_t recordSize,
                    void* buffer) {
  if (DosError err = files.Seek(handle, index * static_cast<std::int64_t>(recordSize));
      err != kDosOk)
    return err;
  std::size_t got = 0;
  if (DosError err = files.Read(handle, buffer, recordSize, got); err != kDosOk) return err;
  return got == recordSize ? kDosOk : kDosReadPastEnd;
}

void CloseQuietly(Files& files, FileHandle& handle) {
  // The quiet close is for files whose contents no longer matter (a way out, a reopen).
  if (handle != kNoFile) IgnoreError(files.Close(handle));
  handle = kNoFile;
}

DosError CloseChecked(Files& files, FileHandle& handle) {
  if (handle == kNoFile) return kDosOk;
  FileHandle open = handle;
  handle = kNoFile;
  return files.Close(open);
}

}  // namespace tovran
