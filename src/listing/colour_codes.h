// The colour codes in the board's texts, read into the characters shown and the PC colour each
// is shown in: one dialect per kind of board, each read the way its stripper removes them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovran {

// How a board writes colour in its texts. Renegade: "|" and two digits (00 to 15 the
// foreground, 16 to 31 the background), "^" and a digit (the board's colour scheme); the
// stripper takes "|" and any two characters out first, then "^" and any one. Other boards'
// dialects (Synchronet's Ctrl-A, ENiGMA's pipes, WWIV's hearts, ANSI) join this list.
enum class CodeDialect : std::uint8_t { kPlain, kRenegade };

// Its name in the JSON document.
std::string_view DialectName(CodeDialect dialect);

// One character as shown: its code page 437 byte and the PC attribute in force (low four bits
// the foreground, high four the background); coloured is false until a code has set a colour.
struct ShownChar {
  std::uint8_t ch = 0;
  std::uint8_t attribute = 7;
  bool coloured = false;
};

// The PC colour a Renegade "^" code of digit 0 to 9 stands for: the board's scheme as it
// comes out of the box.
std::uint8_t CaretColour(int digit);

// The characters of text as shown, codes taken out, appended to out. Every line starts
// afresh in light grey on black, uncoloured.
void ShowColourCodes(std::string_view text, CodeDialect dialect, std::vector<ShownChar>& out);

}  // namespace tovran
