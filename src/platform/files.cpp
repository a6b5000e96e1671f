// Helpers over the DOS file services.
#include "platform/files.h"

namespace tovran {

int ReadRecord(Files& files, FileHandle handle, std::int64_t index, std::size_t recordSize,
               void* buffer) {
  if (int err = files.Seek(handle, index * static_cast<std::int64_t>(recordSize))) return err;
  std::size_t got = 0;
  if (int err = files.Read(handle, buffer, recordSize, got)) return err;
  return got == recordSize ? kDosOk : kDosReadPastEnd;
}

void CloseQuietly(Files& files, FileHandle& handle) {
  if (handle != kNoFile) files.Close(handle);
  handle = kNoFile;
}

}  // namespace tovran
