// The pipe code stripper: one pass, no allocation.
#include "boards/enigma/enigma_codes.h"

namespace tovran {
namespace {

// Lower-case letters are not codes: ENiGMA½ leaves "|ab" as text.
bool CodeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::size_t StripEnigmaPipeCodes(std::string_view text, char* out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|' && i + 2 < text.size() && CodeCharacter(text[i + 1]) &&
        CodeCharacter(text[i + 2])) {
      i += 2;
      continue;
    }
    out[n++] = text[i];
  }
  return n;
}

}  // namespace tovran
