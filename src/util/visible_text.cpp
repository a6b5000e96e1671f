// Control characters of outside text written out as \x and \u forms.
#include "util/visible_text.h"

#include <cstdint>
#include <cstdio>

#include "util/cp437.h"
#include "util/utf8.h"

namespace tovran {
namespace {

// Two converters each walk outside text once and build a new string in which control codes become
// escapes and other characters pass through. VisibleCp437 judges each byte alone, while
// VisibleUtf8 has CharacterAt check a whole sequence before copying it. Both write their escapes
// through AppendEscape.
bool IsControl(std::uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, value);
  out += escaped;
}

// The length of the well-formed UTF-8 character at text's start, 0 when none begins there.
std::size_t CharacterAt(std::string_view text, char32_t& codePoint) {
  const std::size_t length = Utf8Length(static_cast<std::uint8_t>(text[0]));
  if (length == 0 || text.size() < length) return 0;
  const std::int32_t decoded = Utf8Decode(text.substr(0, length));
  // Utf8Decode alone accepts overlong forms: E0 80 80 gives 0, which is refused here because three
  // bytes begin at 800h.
  if (decoded < 0 || !Utf8IsCharacter(static_cast<char32_t>(decoded), length)) return 0;
  codePoint = static_cast<char32_t>(decoded);
  return length;
}

}  // namespace

std::string VisibleCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (IsControl(b)) {
      AppendEscape(out, "\\x%02x", b);
    } else if (b >= 0x80) {
      out += Cp437ToUtf8(b);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string VisibleUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {
      if (IsControl(b)) {
        AppendEscape(out, "\\x%02x", b);
      } else {
        out.push_back(text[i]);
      }
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = CharacterAt(text.substr(i), codePoint);
    if (length == 0) {
      AppendEscape(out, "\\x%02x", b);
      // Only the one byte is passed, so what follows is read afresh: E2 41 gives \xe2 and then A.
      ++i;
    } else if (codePoint <= 0x9F) {
      AppendEscape(out, "\\u%04x", static_cast<unsigned>(codePoint));
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace tovran
