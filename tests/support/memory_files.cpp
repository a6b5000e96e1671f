// The in-memory file services.
#include "support/memory_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tovran::testing {

std::optional<std::string> MemoryFiles::Key(std::string_view dosPath) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&]() -> bool {
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
    return true;
  };
  for (char c : dosPath) {
    if (c == '\\' || c == '/') {
      if (!flush()) return std::nullopt;
      continue;
    }
    part.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (!flush()) return std::nullopt;
  std::string key;
  for (const std::string& p : parts) {
    if (!key.empty()) key.push_back('\\');
    key.append(p);
  }
  return key;
}

void MemoryFiles::Put(std::string_view dosPath, std::string bytes) {
  if (auto key = Key(dosPath)) files[*key] = std::move(bytes);
}

const std::string* MemoryFiles::Get(std::string_view dosPath) const {
  auto key = Key(dosPath);
  if (!key) return nullptr;
  auto it = files.find(*key);
  return it == files.end() ? nullptr : &it->second;
}

MemoryFiles::Opened* MemoryFiles::Find(FileHandle handle) {
  auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second;
}

// As on a disk, a file is made only in a folder that is there: one that holds a file.
bool MemoryFiles::FolderThere(const std::string& key) const {
  const std::size_t cut = key.rfind('\\');
  if (cut == std::string::npos) return true;
  const std::string folder = key.substr(0, cut + 1);
  auto it = files.lower_bound(folder);
  return it != files.end() && it->first.rfind(folder, 0) == 0;
}

DosError MemoryFiles::Open(std::string_view dosPath, OpenAccess, FileHandle& handle) {
  handle = kNoFile;
  auto key = Key(dosPath);
  if (!key) {
    ++climbs;
    return kDosPathNotFound;
  }
  if (key->empty() || files.count(*key) == 0) return kDosFileNotFound;
  handle = next_++;
  open_[handle] = {*key, 0};
  return kDosOk;
}

DosError MemoryFiles::Create(std::string_view dosPath, FileHandle& handle) {
  handle = kNoFile;
  auto key = Key(dosPath);
  if (!key) {
    ++climbs;
    return kDosPathNotFound;
  }
  if (key->empty() || !FolderThere(*key)) return kDosPathNotFound;
  files[*key].clear();
  created.insert(*key);
  handle = next_++;
  open_[handle] = {*key, 0};
  return kDosOk;
}

DosError MemoryFiles::CreateNew(std::string_view dosPath, FileHandle& handle) {
  handle = kNoFile;
  if (const std::string* there = Get(dosPath); there) return kDosFileExists;
  return Create(dosPath, handle);
}

DosError MemoryFiles::Seek(FileHandle handle, std::int64_t offset) {
  Opened* f = Find(handle);
  if (!f) return kDosFileNotOpen;
  if (offset < 0) return kDosReadPastEnd;
  f->position = offset;
  return kDosOk;
}

DosError MemoryFiles::Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  Opened* f = Find(handle);
  if (!f) return kDosFileNotOpen;
  const std::string& bytes = files[f->key];
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (f->position < size) {
    got = std::min(count, static_cast<std::size_t>(size - f->position));
    std::memcpy(buffer, bytes.data() + f->position, got);
    f->position += static_cast<std::int64_t>(got);
  }
  return kDosOk;
}

DosError MemoryFiles::Write(FileHandle handle, const void* data, std::size_t count) {
  Opened* f = Find(handle);
  if (!f) return kDosFileNotOpen;
  std::string& bytes = files[f->key];
  const auto end = static_cast<std::size_t>(f->position) + count;
  if (bytes.size() < end) bytes.resize(end, '\0');
  std::memcpy(bytes.data() + f->position, data, count);
  f->position = static_cast<std::int64_t>(end);
  written.insert(f->key);
  return kDosOk;
}

DosError MemoryFiles::Size(FileHandle handle, std::int64_t& size) {
  size = 0;
  Opened* f = Find(handle);
  if (!f) return kDosFileNotOpen;
  size = static_cast<std::int64_t>(files[f->key].size());
  return kDosOk;
}

DosError MemoryFiles::Position(FileHandle handle, std::int64_t& position) {
  position = 0;
  Opened* f = Find(handle);
  if (!f) return kDosFileNotOpen;
  position = f->position;
  return kDosOk;
}

DosError MemoryFiles::Close(FileHandle handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return kDosFileNotOpen;
  // The lock goes with the handle that took it, as it does on a disk.
  if (auto held = locks_.find(it->second.key); held != locks_.end() && held->second == handle)
    locks_.erase(held);
  open_.erase(it);
  return kDosOk;
}

DosError MemoryFiles::Replace(FileHandle handle, std::string_view dosPath) {
  auto it = open_.find(handle);
  if (it == open_.end()) return kDosFileNotOpen;
  const std::string from = it->second.key;
  open_.erase(it);
  auto key = Key(dosPath);
  if (!key) {
    ++climbs;
    return kDosPathNotFound;
  }
  if (key->empty() || !FolderThere(*key)) return kDosPathNotFound;
  if (*key != from) {
    files[*key] = std::move(files[from]);
    files.erase(from);
  }
  written.insert(*key);
  return kDosOk;
}

DosError MemoryFiles::Erase(std::string_view dosPath) {
  auto key = Key(dosPath);
  if (!key) {
    ++climbs;
    return kDosPathNotFound;
  }
  if (files.erase(*key) == 0) return kDosFileNotFound;
  erased.insert(*key);
  return kDosOk;
}

DosError MemoryFiles::SetAttributes(std::string_view dosPath, std::uint8_t) {
  auto key = Key(dosPath);
  if (!key) return kDosPathNotFound;
  return files.count(*key) != 0 ? kDosOk : kDosFileNotFound;
}

DosError MemoryFiles::OpenLocked(std::string_view dosPath, bool create, FileHandle& handle) {
  handle = kNoFile;
  auto key = Key(dosPath);
  if (!key) {
    ++climbs;
    return kDosPathNotFound;
  }
  // A name that is not there answers as the host's does: a missing file is not found, and
  // one that cannot be made (no name, no folder) is a path not found.
  const bool there = !key->empty() && files.count(*key) != 0;
  if (!there) {
    if (!create) return kDosFileNotFound;
    if (key->empty() || !FolderThere(*key)) return kDosPathNotFound;
  }
  if (locks_.count(*key) != 0) return kDosAccessDenied;
  if (!there) {
    files[*key];
    created.insert(*key);
  }
  handle = next_++;
  open_[handle] = {*key, 0};
  locks_[*key] = handle;
  return kDosOk;
}

std::size_t MemoryFiles::LockCount() const {
  return locks_.size();
}

DosError MemoryFiles::ListFolder(std::string_view dosPath, std::vector<FolderEntry>& entries) {
  entries.clear();
  auto key = Key(dosPath);
  if (!key) {
    ++climbs;
    return kDosPathNotFound;
  }
  const std::string folder = key->empty() ? "" : *key + "\\";
  std::string last;
  for (auto it = files.lower_bound(folder); it != files.end() && it->first.rfind(folder, 0) == 0;
       ++it) {
    const std::string rest = it->first.substr(folder.size());
    const std::size_t cut = rest.find('\\');
    const std::string name = rest.substr(0, cut);
    if (name == last) continue;
    last = name;
    const bool folder = cut != std::string::npos;
    entries.push_back({name, folder, 0, folder ? 0 : static_cast<std::int64_t>(it->second.size())});
  }
  return entries.empty() ? kDosPathNotFound : kDosOk;
}

}  // namespace tovran::testing
