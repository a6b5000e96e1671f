// The colour codes of the board's texts read into the characters shown and the PC colour each
// is shown in, by the board's ColorDialect, the way its stripper takes them out.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/color_codes.h"

namespace tovran {

// The dialect's name in the JSON document.
std::string_view DialectName(ColorDialect dialect);

// The PC colour a Renegade "^" code of digit 0 to 9 stands for: the board's scheme as it
// comes out of the box.
std::uint8_t CaretColour(int digit);

// One character as shown: its code page 437 byte and the PC attribute in force (low four bits
// the foreground, high four the background); coloured is false until a code has set a colour.
struct ShownChar {
  std::uint8_t ch = 0;
  std::uint8_t attribute = 7;
  bool coloured = false;
};

namespace colour_reader {

constexpr std::uint8_t kLightGrey = 7;
constexpr std::size_t kStripRoom = 255;

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Renegade in one pass, as its stripper goes: "|" takes the two characters behind it (two
// digits of 00 to 31 make a colour: below 16 the foreground, else the background), and "^"
// takes the one after it among the characters the "|" codes leave (a digit: the scheme's
// colour).
template <class Sink>
void ReadRenegade(std::string_view text, Sink& sink) {
  std::uint8_t attribute = kLightGrey;
  bool coloured = false;
  bool caretWaiting = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '|') {
      if (i + 2 < text.size() && IsDigit(text[i + 1]) && IsDigit(text[i + 2])) {
        const int n = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
        if (n < 16) {
          attribute = static_cast<std::uint8_t>((attribute & 0xF0) | n);
          coloured = true;
        } else if (n < 32) {
          attribute = static_cast<std::uint8_t>((attribute & 0x0F) | ((n - 16) << 4));
          coloured = true;
        }
      }
      i += 3;
      continue;
    }
    ++i;
    if (caretWaiting) {
      caretWaiting = false;
      if (IsDigit(c)) {
        attribute = CaretColour(c - '0');
        coloured = true;
      }
    } else if (c == '^') {
      caretWaiting = true;
    } else {
      sink(ShownChar{static_cast<std::uint8_t>(c), attribute, coloured});
    }
  }
}

}  // namespace colour_reader

// Hands sink(ShownChar) the characters of one line as shown, codes taken out, each line
// starting afresh in light grey on black, uncoloured. Nothing is allocated. A dialect whose
// colours are not read here yet shows its text as its stripper leaves it, uncoloured: never
// its codes.
template <class Sink>
void ReadColourCodes(std::string_view text, ColorDialect dialect, Sink&& sink) {
  switch (dialect) {
    case ColorDialect::kRenegade:
      colour_reader::ReadRenegade(text, sink);
      return;
    default:
      break;
  }
  char stripped[colour_reader::kStripRoom];
  const std::size_t n =
      StripColorCodesInto(dialect, text.substr(0, colour_reader::kStripRoom), stripped);
  for (std::size_t i = 0; i < n; ++i)
    sink(ShownChar{static_cast<std::uint8_t>(stripped[i]), colour_reader::kLightGrey, false});
}

}  // namespace tovran
