// A Files that passes every call to another one: the base of layers that change a few calls
// (fault injection, call logs) and must leave the rest, locks and exclusive creates included,
// exactly as the files underneath answer them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tovran {

class FilesWrapper : public Files {
 public:
  explicit FilesWrapper(Files& inner) : inner_(inner) {}

  DosError Open(std::string_view dosPath, OpenAccess access, FileHandle& handle) override {
    return inner_.Open(dosPath, access, handle);
  }
  DosError Create(std::string_view dosPath, FileHandle& handle) override {
    return inner_.Create(dosPath, handle);
  }
  DosError CreateNew(std::string_view dosPath, FileHandle& handle) override {
    return inner_.CreateNew(dosPath, handle);
  }
  DosError Seek(FileHandle handle, std::int64_t offset) override {
    return inner_.Seek(handle, offset);
  }
  DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override {
    return inner_.Read(handle, buffer, count, got);
  }
  DosError Write(FileHandle handle, const void* data, std::size_t count) override {
    return inner_.Write(handle, data, count);
  }
  DosError Size(FileHandle handle, std::int64_t& size) override {
    return inner_.Size(handle, size);
  }
  DosError Position(FileHandle handle, std::int64_t& position) override {
    return inner_.Position(handle, position);
  }
  DosError Close(FileHandle handle) override { return inner_.Close(handle); }
  DosError Erase(std::string_view dosPath) override { return inner_.Erase(dosPath); }
  DosError SetAttributes(std::string_view dosPath, std::uint8_t attributes) override {
    return inner_.SetAttributes(dosPath, attributes);
  }
  DosError OpenLocked(std::string_view dosPath, bool create, FileHandle& handle) override {
    return inner_.OpenLocked(dosPath, create, handle);
  }
  DosError Replace(FileHandle handle, std::string_view dosPath) override {
    return inner_.Replace(handle, dosPath);
  }
  DosError ListFolder(std::string_view dosPath, std::vector<FolderEntry>& entries) override {
    return inner_.ListFolder(dosPath, entries);
  }

 protected:
  Files& Inner() { return inner_; }

 private:
  Files& inner_;
};

}  // namespace tovran
