// The fault-injecting file services.
#include "support/fault_files.h"

namespace tovran::testing {

std::string_view FileOpName(FileOp op) {
  switch (op) {
    case FileOp::kOpen:
      return "open";
    case FileOp::kCreate:
      return "create";
    case FileOp::kCreateNew:
      return "create new";
    case FileOp::kSeek:
      return "seek";
    case FileOp::kRead:
      return "read";
    case FileOp::kWrite:
      return "write";
    case FileOp::kSize:
      return "size";
    case FileOp::kPosition:
      return "position";
    case FileOp::kClose:
      return "close";
    case FileOp::kErase:
      return "erase";
    case FileOp::kSetAttributes:
      return "attributes";
    case FileOp::kLock:
      return "lock";
    case FileOp::kReplace:
      return "replace";
  }
  return "?";
}

bool FaultFiles::Next(FileOp op, std::string_view path, FileHandle handle, std::size_t count) {
  FileCall call;
  call.op = op;
  call.path = std::string(path);
  call.count = count;
  if (auto it = handles_.find(handle); it != handles_.end()) {
    call.path = it->second.path;
    call.openedBy = it->second.by;
    call.written = it->second.written;
  }
  calls.push_back(call);
  return failAt > 0 && static_cast<int>(calls.size()) == failAt;
}

DosError FaultFiles::Open(std::string_view dosPath, OpenAccess access, FileHandle& handle) {
  if (Next(FileOp::kOpen, dosPath)) {
    handle = kNoFile;
    return Done(failWith);
  }
  DosError err = Inner().Open(dosPath, access, handle);
  if (err == kDosOk) handles_[handle] = {std::string(dosPath), FileOp::kOpen, 0};
  return Done(err);
}

DosError FaultFiles::Create(std::string_view dosPath, FileHandle& handle) {
  if (Next(FileOp::kCreate, dosPath)) {
    handle = kNoFile;
    return Done(failWith);
  }
  DosError err = Inner().Create(dosPath, handle);
  if (err == kDosOk) handles_[handle] = {std::string(dosPath), FileOp::kCreate, 0};
  return Done(err);
}

DosError FaultFiles::CreateNew(std::string_view dosPath, FileHandle& handle) {
  if (Next(FileOp::kCreateNew, dosPath)) {
    handle = kNoFile;
    return Done(failWith);
  }
  DosError err = Inner().CreateNew(dosPath, handle);
  if (err == kDosOk) handles_[handle] = {std::string(dosPath), FileOp::kCreateNew, 0};
  return Done(err);
}

DosError FaultFiles::Seek(FileHandle handle, std::int64_t offset) {
  if (Next(FileOp::kSeek, "", handle)) return Done(failWith);
  return Done(Inner().Seek(handle, offset));
}

DosError FaultFiles::Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) {
  if (Next(FileOp::kRead, "", handle, count)) {
    got = 0;
    return Done(failWith);
  }
  return Done(Inner().Read(handle, buffer, count, got));
}

DosError FaultFiles::Write(FileHandle handle, const void* data, std::size_t count) {
  if (Next(FileOp::kWrite, "", handle, count)) return Done(failWith);
  DosError err = Inner().Write(handle, data, count);
  if (err == kDosOk) {
    if (auto it = handles_.find(handle); it != handles_.end())
      it->second.written += static_cast<std::int64_t>(count);
  }
  return Done(err);
}

DosError FaultFiles::Size(FileHandle handle, std::int64_t& size) {
  if (Next(FileOp::kSize, "", handle)) return Done(failWith);
  return Done(Inner().Size(handle, size));
}

DosError FaultFiles::Position(FileHandle handle, std::int64_t& position) {
  if (Next(FileOp::kPosition, "", handle)) return Done(failWith);
  return Done(Inner().Position(handle, position));
}

DosError FaultFiles::Close(FileHandle handle) {
  bool fail = Next(FileOp::kClose, "", handle);
  handles_.erase(handle);
  DosError err = Inner().Close(handle);
  return Done(fail ? failWith : err);
}

DosError FaultFiles::Erase(std::string_view dosPath) {
  if (Next(FileOp::kErase, dosPath)) return Done(failWith);
  return Done(Inner().Erase(dosPath));
}

DosError FaultFiles::SetAttributes(std::string_view dosPath, std::uint8_t attributes) {
  if (Next(FileOp::kSetAttributes, dosPath)) return Done(failWith);
  return Done(Inner().SetAttributes(dosPath, attributes));
}

DosError FaultFiles::OpenLocked(std::string_view dosPath, bool create, FileHandle& handle) {
  if (Next(FileOp::kLock, dosPath)) {
    handle = kNoFile;
    return Done(failWith);
  }
  DosError err = Inner().OpenLocked(dosPath, create, handle);
  if (err == kDosOk && handle != kNoFile)
    handles_[handle] = {std::string(dosPath), FileOp::kLock, 0};
  return Done(err);
}

DosError FaultFiles::Replace(FileHandle handle, std::string_view dosPath) {
  const bool fail = Next(FileOp::kReplace, dosPath, handle);
  // The path logged is the one the file takes; the handle goes either way.
  calls.back().path = std::string(dosPath);
  handles_.erase(handle);
  if (fail) {
    IgnoreError(Inner().Close(handle));
    return Done(failWith);
  }
  return Done(Inner().Replace(handle, dosPath));
}

}  // namespace tovran::testing
