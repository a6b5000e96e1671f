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

// Lower-case letters are not codes: ENiGMA½ leaves "|ab" as text.
bool EnigmaCodeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::size_t StripEnigmaInto(std::string_view text, char* out) {
  text = text.substr(0, kStrippedLimit);
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|' && i + 2 < text.size() && EnigmaCodeCharacter(text[i + 1]) &&
        EnigmaCodeCharacter(text[i + 2])) {
      i += 2;
      continue;
    }
    out[n++] = text[i];
  }
  return n;
}

constexpr char kHeart = 3;
constexpr char kEscape = 27;

bool Digit(char c) {
  return c >= '0' && c <= '9';
}
bool Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool WwivPipeCharacter(char c) {
  return c == '#' || Digit(c);
}

// The length of the ANSI sequence at text[i], 0 when WWIV would not take it for one: "[" after
// the ESC and an "m" somewhere later; the sequence runs to its first letter.
std::size_t SequenceAt(std::string_view text, std::size_t i) {
  if (text.size() - i < 3 || text[i + 1] != '[' || text.find('m', i) == std::string_view::npos) {
    return 0;
  }
  std::size_t end = i + 1;
  while (end < text.size() && !Letter(text[end])) ++end;
  return end < text.size() ? end + 1 - i : text.size() - i;
}

// WWIV's own stripper does not test the byte after a sequence for another ESC; this one does,
// so that no ESC of back-to-back sequences reaches the caller's terminal.
std::size_t StripWwivInto(std::string_view text, char* out) {
  text = text.substr(0, kStrippedLimit);
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    std::size_t skip = 0;
    if (c == kEscape) {
      skip = SequenceAt(text, i);
    } else if (c == '|' && i + 2 < text.size() && WwivPipeCharacter(text[i + 1]) &&
               WwivPipeCharacter(text[i + 2])) {
      skip = 3;
    } else if (c == kHeart && i + 1 < text.size() && Digit(text[i + 1])) {
      skip = 2;
    }
    if (skip == 0) {
      out[n++] = c;
      skip = 1;
    }
    i += skip;
  }
  return n;
}

}  // namespace

std::size_t StripColorCodesInto(ColorDialect dialect, std::string_view text, char* out) {
  switch (dialect) {
    case ColorDialect::kEnigma:
      return StripEnigmaInto(text, out);
    case ColorDialect::kWwiv:
      return StripWwivInto(text, out);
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
