// The bytes of the web page or the JSON document waiting to be written: the writers ask for
// room once per piece and fill it through a pointer, so a character costs a table look-up and
// a copy, never a call through a string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace tovran {

class WebOut {
 public:
  // Room for at least n bytes at the end; what is written there counts once Advance is told
  // where it ended.
  char* Room(std::size_t n) {
    if (bytes_.size() - used_ < n) Grow(n);
    return bytes_.data() + used_;
  }
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }

  void Put(std::string_view text) {
    if (text.empty()) return;  // an empty view may have no bytes to copy from at all
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    *Room(1) = c;
    ++used_;
  }

  // Room for n bytes in all, made now, so that a buffer flushed at a known size never grows
  // past it by doubling.
  void Reserve(std::size_t n) {
    if (bytes_.size() < n) bytes_.resize(n);
  }

  std::size_t Size() const { return used_; }
  bool Empty() const { return used_ == 0; }
  const char* Data() const { return bytes_.data(); }
  std::string_view View() const { return {bytes_.data(), used_}; }
  // Empties it, keeping its room.
  void Clear() { used_ = 0; }

 private:
  void Grow(std::size_t n) { bytes_.resize(std::max(bytes_.size() * 2, used_ + n + 4096)); }

  std::vector<char> bytes_;
  std::size_t used_ = 0;
};

}  // namespace tovran
