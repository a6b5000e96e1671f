// Colour codes of the other BBSes' texts taken out, one function per dialect, and UTF-8 text
// brought into code page 437 for the listing.
#pragma once

#include <string>
#include <string_view>

namespace tovran {

// Removes Synchronet's Ctrl-A attribute codes: each Ctrl-A with the one character after it
// (a Ctrl-A that ends the text goes alone).
std::string StripCtrlACodes(std::string_view text);

// Removes ANSI escape sequences: ESC "[" with its parameter and intermediate bytes up to and
// including the final byte (0x40 to 0x7E), and ESC with one other character. A sequence cut
// off by the end of the text is removed to the end.
std::string StripAnsiSequences(std::string_view text);

// UTF-8 text in code page 437: ASCII stays, a character of the PC's set becomes its code, any
// other character (and every byte of a malformed sequence) becomes "?".
std::string Utf8ToCp437(std::string_view text);

}  // namespace tovran
