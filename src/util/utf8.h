// UTF-8, one decoder for every place that reads it (the caller's keys, the console's keys, a
// child's screen output) and the encoder of the code page 437 glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovran {

// The bytes of the UTF-8 character a byte begins (2 to 4), 0 when it begins none: ASCII, a
// continuation byte, or a lead byte that only an overlong form or a code point past U+10FFFF
// would have.
constexpr std::uint8_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

constexpr bool IsUtf8Continuation(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// The code point's bits that the lead byte of a character of length bytes carries.
constexpr char32_t Utf8LeadBits(std::uint8_t lead, std::size_t length) {
  return lead & (0x7Fu >> length);
}

// The code point so far with one more continuation byte's six bits.
constexpr char32_t Utf8Continue(char32_t codePoint, std::uint8_t continuation) {
  return (codePoint << 6) | (continuation & 0x3Fu);
}

// Whether a code point decoded from length bytes is a character: written in its shortest
// form and no surrogate.
constexpr bool Utf8IsCharacter(char32_t codePoint, std::size_t length) {
  constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (length < 2 || length > 4 || codePoint < kShortest[length]) return false;
  return codePoint < 0xD800 || codePoint > 0xDFFF;
}

// The code point of one whole character, its lead byte first; -1 when the bytes are not one
// character of the length their lead byte announces.
constexpr std::int32_t Utf8Decode(std::string_view bytes) {
  if (bytes.empty()) return -1;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  const std::size_t length = Utf8Length(lead);
  if (length == 0 || length != bytes.size()) return -1;
  char32_t codePoint = Utf8LeadBits(lead, length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (!IsUtf8Continuation(b)) return -1;
    codePoint = Utf8Continue(codePoint, b);
  }
  return static_cast<std::int32_t>(codePoint);
}

// Writes the bytes of a code point below U+110000 to out (room for 4); returns how many.
constexpr std::size_t Utf8Encode(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  std::size_t length = codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  constexpr unsigned kLeadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (std::size_t i = length - 1; i > 0; --i) {
    out[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
    codePoint >>= 6;
  }
  out[0] = static_cast<char>(kLeadMarks[length] | codePoint);
  return length;
}

}  // namespace tovran
