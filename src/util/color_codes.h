// The BBS colour codes taken out of a text: the one stripper of each board's dialect, and
// UTF-8 text brought into code page 437 for the listing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovran {

// The colour-code dialect a board's texts are written in.
enum class ColorDialect : unsigned char {
  // "|" and the two characters behind it go first, then "^" and the one behind it.
  kRenegade,
  // Ctrl-A with the one character behind it (a Ctrl-A that ends the text goes alone), and
  // ANSI escape sequences as kAnsi takes them.
  kSynchronet,
  // ANSI escape sequences (FILE_ID.DIZ texts): ESC "[" with its parameter and intermediate
  // bytes up to and including the final byte (0x40 to 0x7E), or ESC with one other character.
  // A sequence cut off by the end of the text goes to the end.
  kAnsi,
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

// UTF-8 text in code page 437, written to out, which has room for as many characters as the
// text has: ASCII stays, a character of the PC's set becomes its code, any other character
// (and every byte of a malformed sequence) becomes "?". Returns the count written.
std::size_t Utf8ToCp437Into(std::string_view text, char* out);
std::string Utf8ToCp437(std::string_view text);

}  // namespace tovran
