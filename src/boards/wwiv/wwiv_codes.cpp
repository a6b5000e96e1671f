// The WWIV stripper: one pass, no allocation. An ESC counts as a sequence's start as WWIV
// counts it: "[" after it and an "m" somewhere later; the sequence runs to its first letter.
#include "boards/wwiv/wwiv_codes.h"

namespace tovran {
namespace {

constexpr char kHeart = 3;
constexpr char kEscape = 27;

bool Digit(char c) {
  return c >= '0' && c <= '9';
}
bool Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool PipeCharacter(char c) {
  return c == '#' || Digit(c);
}

// The length of the ANSI sequence at text[i], 0 when WWIV would not take it for one.
std::size_t SequenceAt(std::string_view text, std::size_t i) {
  if (text.size() - i < 3 || text[i + 1] != '[' || text.find('m', i) == std::string_view::npos) {
    return 0;
  }
  std::size_t end = i + 1;
  while (end < text.size() && !Letter(text[end])) ++end;
  return end < text.size() ? end + 1 - i : text.size() - i;
}

}  // namespace

std::size_t StripWwivCodes(std::string_view text, char* out) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    std::size_t skip = 0;
    if (c == kEscape) {
      skip = SequenceAt(text, i);
    } else if (c == '|' && i + 2 < text.size() && PipeCharacter(text[i + 1]) &&
               PipeCharacter(text[i + 2])) {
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

}  // namespace tovran
