// ENiGMA½'s pipe codes removed from a text: "|" and two of A-Z or 0-9 (the colours |00 to
// |31 and the letter codes alike), as ENiGMA½'s own stripper does.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovran {

// Writes text without its pipe codes to out, which has room for text.size() characters;
// returns the count written.
std::size_t StripEnigmaPipeCodes(std::string_view text, char* out);

}  // namespace tovran
