// Colour-code removal in one pass over the text, with no allocation; UTF-8 into code page 437.
#include "util/color_codes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "util/cp437.h"
#include "util/utf8.h"

namespace tovran {
namespace {

constexpr std::size_t kStrippedLimit = 255;

// Where the next mark is at or after from, or the text's end.
std::size_t Next(std::string_view text, char mark, std::size_t from) {
  if (from >= text.size()) return text.size();
  const void* at = std::memchr(text.data() + from, mark, text.size() - from);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : text.size();
}

std::size_t StripRenegadeInto(std::string_view text, char* out) {
  text = text.substr(0, kStrippedLimit);
  // Both removals in one pass: "|" takes the two characters behind it out of the text, and
  // "^" takes the one that follows it among the characters the first removal leaves, which
  // may come after a "|" code. Plain runs between marks are copied whole.
  char* start = out;
  bool dropNext = false;  // a "^" is waiting for the character it removes
  std::size_t pipe = Next(text, '|', 0);
  std::size_t caret = Next(text, '^', 0);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t mark = std::min(pipe, caret);
    if (at < mark) {
      if (dropNext) {
        dropNext = false;
        ++at;
        continue;
      }
      std::memcpy(out, text.data() + at, mark - at);
      out += mark - at;
      at = mark;
      continue;
    }
    if (at == pipe) {
      at += 3;
      pipe = Next(text, '|', at);
      if (caret < at) caret = Next(text, '^', at);
    } else {
      // This "^" is either the character a "^" before it removes, or a code of its own.
      dropNext = !dropNext;
      ++at;
      caret = Next(text, '^', at);
    }
  }
  return static_cast<std::size_t>(out - start);
}

constexpr char kCtrlA = '\x01';
constexpr char kEscape = '\x1B';

// Where the ANSI sequence whose ESC is at text[at] ends.
std::size_t PastEscape(std::string_view text, std::size_t at) {
  ++at;
  if (at < text.size() && text[at] == '[') {
    ++at;
    while (at < text.size() && !(text[at] >= 0x40 && text[at] <= 0x7E)) ++at;
  }
  return at < text.size() ? at + 1 : at;  // the final byte, or the one character after ESC
}

// Ctrl-A codes (when ctrlA) and ANSI sequences out; plain runs between them copied whole.
std::size_t StripControlInto(std::string_view text, bool ctrlA, char* out) {
  text = text.substr(0, kStrippedLimit);
  char* start = out;
  // Each mark is looked for again only once the text before it is passed.
  std::size_t escape = Next(text, kEscape, 0);
  std::size_t code = ctrlA ? Next(text, kCtrlA, 0) : text.size();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t mark = std::min(escape, code);
    std::memcpy(out, text.data() + at, mark - at);
    out += mark - at;
    if (mark == text.size()) break;
    at = mark == code ? std::min(mark + 2, text.size()) : PastEscape(text, mark);
    if (escape < at) escape = Next(text, kEscape, at);
    if (code < at) code = ctrlA ? Next(text, kCtrlA, at) : text.size();
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace

std::size_t StripColorCodesInto(ColorDialect dialect, std::string_view text, char* out) {
  switch (dialect) {
    case ColorDialect::kSynchronet:
      return StripControlInto(text, true, out);
    case ColorDialect::kAnsi:
      return StripControlInto(text, false, out);
    case ColorDialect::kRenegade:
      break;
  }
  return StripRenegadeInto(text, out);
}

std::string StripColorCodes(ColorDialect dialect, std::string_view text) {
  char stripped[kStrippedLimit];
  return std::string(stripped, StripColorCodesInto(dialect, text, stripped));
}

std::size_t Utf8ToCp437Into(std::string_view text, char* out) {
  char* start = out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) {
      *out++ = text[at++];
      continue;
    }
    const std::size_t length = Utf8Length(lead);
    const std::int32_t codePoint =
        length == 0 || at + length > text.size() ? -1 : Utf8Decode(text.substr(at, length));
    if (codePoint < 0 || codePoint > 0x10FFFF ||
        !Utf8IsCharacter(static_cast<char32_t>(codePoint), length)) {
      *out++ = '?';  // each byte of a malformed sequence stands for itself
      ++at;
      continue;
    }
    const int code = Cp437FromUnicode(static_cast<char32_t>(codePoint));
    *out++ = code < 0 ? '?' : static_cast<char>(code);
    at += length;
  }
  return static_cast<std::size_t>(out - start);
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out(text.size(), '\0');
  out.resize(Utf8ToCp437Into(text, out.data()));
  return out;
}

}  // namespace tovran
