// The BBS colour codes taken out of a text: the one stripper of each board's dialect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovran {

// The colour-code dialect a board's texts are written in.
enum class ColorDialect : unsigned char {
  // "|" and the two characters behind it go first, then "^" and the one behind it.
  kRenegade,
  // ENiGMA½'s: "|" and two of A-Z or 0-9 (colours and letter codes alike); "|ab" is text.
  kEnigma,
  // WWIV's: Ctrl-C and a digit, "|" and two of "#" or 0-9, and ANSI sequences.
  kWwiv,
};

// The text's first 255 characters without their colour codes, written to out, which has room
// for as many characters as the text has; returns the count written.
std::size_t StripColorCodesInto(ColorDialect dialect, std::string_view text, char* out);
// The same as a string, for texts that are kept (an area's title).
std::string StripColorCodes(ColorDialect dialect, std::string_view text);

}  // namespace tovran
