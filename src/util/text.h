// Number and text conversions on the door's 8-bit texts, and removal of the BBS's colour codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovran {

// Decimal text of n: "-" for negatives, no leading blanks or zeros.
std::string IntToText(std::int64_t n);

// The leading number of a text (decimal, or "$" and hexadecimal), 0 when none; the longest
// leading part that forms a number counts. Only the first 255 characters are read.
std::int32_t TextToInt(std::string_view text);

// Strict reading used for the configuration's count lines: the whole text must be one number
// (leading blanks allowed, no trailing characters). Anything else gives 0.
std::int32_t StrictTextToInt(std::string_view text);

// A whole decimal number of one to nine digits and nothing else (no sign, no blank); nullopt
// for any other text.
std::optional<std::int32_t> WholeNumber(std::string_view text);

// The first 80 characters of the text with "a" to "z" upper-cased.
std::string UpperText(std::string_view text);

// Right-aligns text in n columns with blanks in front; a longer text stays as it is.
std::string RightAlign(std::string_view text, std::size_t n);

// Pascal-like substring: characters from 1-based position start, at most count of them;
// empty when start lies beyond the end.
std::string_view Copy(std::string_view text, std::size_t start, std::size_t count);

}  // namespace tovran
