// Ctrl-A codes and ANSI sequences removed; UTF-8 decoded into code page 437.
#include "util/color_codes.h"

#include <cstdint>

#include "util/cp437.h"

namespace tovran {
namespace {

constexpr char kCtrlA = '\x01';
constexpr char kEscape = '\x1B';

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the sequence a lead byte opens and the bits it carries; 0 for a byte that
// opens none.
std::size_t SequenceLength(unsigned char lead, char32_t& bits) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    bits = lead & 0x1F;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    bits = lead & 0x0F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    bits = lead & 0x07;
    return 4;
  }
  return 0;
}

// Decodes one well-formed character at text[at]; 0 when the bytes there are not one (an
// overlong form, a surrogate or a value past U+10FFFF included).
std::size_t DecodeOne(std::string_view text, std::size_t at, char32_t& codePoint) {
  char32_t bits = 0;
  std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]), bits);
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return 0;
    bits = (bits << 6) | (byte & 0x3F);
  }
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (bits < kLeast[length] || bits > 0x10FFFF || (bits >= 0xD800 && bits <= 0xDFFF)) return 0;
  codePoint = bits;
  return length;
}

}  // namespace

std::string StripCtrlACodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kCtrlA) {
      ++i;  // the code's character goes with it
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string StripAnsiSequences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kEscape) {
      out += text[i++];
      continue;
    }
    ++i;
    if (i < text.size() && text[i] == '[') {
      ++i;
      while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7E)) ++i;
    }
    if (i < text.size()) ++i;  // the final byte, or the one character after ESC
  }
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    char32_t codePoint = 0;
    std::size_t length = DecodeOne(text, i, codePoint);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    int code = Cp437FromUnicode(codePoint);
    out += code < 0 ? '?' : static_cast<char>(code);
    i += length;
  }
  return out;
}

}  // namespace tovran
