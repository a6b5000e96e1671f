// Colour-code removal in one pass over the text, with no allocation.
#include "util/color_codes.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

std::size_t StripColorCodesInto(ColorDialect dialect, std::string_view text, char* out) {
  switch (dialect) {
    case ColorDialect::kRenegade:
      break;
  }
  return StripRenegadeInto(text, out);
}

std::string StripColorCodes(ColorDialect dialect, std::string_view text) {
  char stripped[kStrippedLimit];
  return std::string(stripped, StripColorCodesInto(dialect, text, stripped));
}

}  // namespace tovran
