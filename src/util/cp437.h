// Code page 437, the PC's character set, as Unicode: one table for every place that shows the
// door's 8-bit text on a terminal that decodes UTF-8, and reads such a terminal's keys back.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovran {

// The UTF-8 form of a code page 437 character as the PC shows it; 0 is shown as a blank.
std::string_view Cp437ToUtf8(std::uint8_t ch);

// The code page 437 character shown as a Unicode code point of 128 or more, -1 when the PC
// has no such character (for keys typed on a UTF-8 terminal).
int Cp437FromUnicode(char32_t codePoint);

}  // namespace tovran
