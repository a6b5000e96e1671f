// Little-endian readers for the BBS's record buffers, at explicit offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovran {

inline std::uint8_t ReadU8(std::string_view buf, std::size_t at) {
  return at < buf.size() ? static_cast<std::uint8_t>(buf[at]) : 0;
}
inline std::uint16_t ReadU16(std::string_view buf, std::size_t at) {
  return static_cast<std::uint16_t>(ReadU8(buf, at) | (ReadU8(buf, at + 1) << 8));
}
inline std::int16_t ReadS16(std::string_view buf, std::size_t at) {
  return static_cast<std::int16_t>(ReadU16(buf, at));
}
inline std::uint32_t ReadU32(std::string_view buf, std::size_t at) {
  return static_cast<std::uint32_t>(ReadU16(buf, at)) |
         (static_cast<std::uint32_t>(ReadU16(buf, at + 2)) << 16);
}
inline std::int32_t ReadS32(std::string_view buf, std::size_t at) {
  return static_cast<std::int32_t>(ReadU32(buf, at));
}

// A counted text at offset at: its length byte and as many characters as it says, but never
// more than capacity and never beyond limit (the next field in use) or the buffer's end.
inline std::string_view ReadCounted(std::string_view buf, std::size_t at, std::size_t capacity,
                                    std::size_t limit = static_cast<std::size_t>(-1)) {
  if (at >= buf.size()) return {};
  std::size_t length = ReadU8(buf, at);
  if (length > capacity) length = capacity;
  std::size_t end = limit < buf.size() ? limit : buf.size();
  if (at + 1 + length > end) length = end > at + 1 ? end - at - 1 : 0;
  return buf.substr(at + 1, length);
}

}  // namespace tovran
