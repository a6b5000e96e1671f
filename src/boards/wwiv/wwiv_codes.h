// WWIV's colour codes removed from a text, the codes WWIV's own stripper removes: heart codes
// (Ctrl-C and a digit), pipe codes (|#N and |NN) and ANSI colour sequences.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovran {

// Writes text without its colour codes to out, which has room for text.size() characters;
// returns the count written.
std::size_t StripWwivCodes(std::string_view text, char* out);

}  // namespace tovran
