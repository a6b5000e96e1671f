// The colour codes of the board's texts read into the characters shown and the PC colour each
// is shown in, by the board's ColorDialect, the way its stripper takes them out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "util/color_codes.h"

namespace tovran {

// The dialect's name in the JSON document.
std::string_view DialectName(ColorDialect dialect);

// The PC colour a Renegade "^" code of digit 0 to 9 stands for: the board's scheme as it
// comes out of the box.
std::uint8_t CaretColour(int digit);

// A run of characters shown alike: their code page 437 bytes, as stored, and the PC attribute
// in force (low four bits the foreground, high four the background); coloured is false until
// a code has set a colour.
struct ShownRun {
  std::string_view text;
  std::uint8_t attribute = 7;
  bool coloured = false;
};

namespace colour_reader {

constexpr std::uint8_t kLightGrey = 7;
constexpr std::size_t kStripRoom = 255;

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether one of the eight bytes at p is a "|" or a "^".
inline bool HasCodeByte(const char* p) {
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const std::uint64_t bars = word ^ (kOnes * '|');
  const std::uint64_t carets = word ^ (kOnes * '^');
  return (((bars - kOnes) & ~bars) | ((carets - kOnes) & ~carets)) & (kOnes * 128);
}

// Renegade in one pass, as its stripper goes: "|" takes the two characters behind it (two
// digits of 00 to 31 make a colour: below 16 the foreground, else the background), and "^"
// takes the one after it among the characters the "|" codes leave (a digit: the scheme's
// colour). The characters between codes go to the sink a run at a time.
template <class Sink>
void ReadRenegade(std::string_view text, Sink& sink) {
  std::uint8_t attribute = kLightGrey;
  bool coloured = false;
  bool caretWaiting = false;
  std::size_t runStart = 0;
  auto endRun = [&](std::size_t end) {
    if (end > runStart) sink(ShownRun{text.substr(runStart, end - runStart), attribute, coloured});
  };
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    if (!caretWaiting) {
      // Most of a line is text: passed over eight bytes at a time up to the next code.
      while (size - i >= 8 && !HasCodeByte(bytes + i)) i += 8;
      while (i < size && bytes[i] != '|' && bytes[i] != '^') ++i;
      if (i == size) break;
    }
    const char c = bytes[i];
    if (c == '|') {
      endRun(i);
      if (i + 2 < size && IsDigit(bytes[i + 1]) && IsDigit(bytes[i + 2])) {
        const int n = (bytes[i + 1] - '0') * 10 + (bytes[i + 2] - '0');
        if (n < 16) {
          attribute = static_cast<std::uint8_t>((attribute & 0xF0) | n);
          coloured = true;
        } else if (n < 32) {
          attribute = static_cast<std::uint8_t>((attribute & 0x0F) | ((n - 16) << 4));
          coloured = true;
        }
      }
      i += 3;
      runStart = std::min(i, size);
      continue;
    }
    if (caretWaiting) {
      // The character after a "^": a digit is a colour, anything else is taken out too.
      caretWaiting = false;
      if (IsDigit(c)) {
        attribute = CaretColour(c - '0');
        coloured = true;
      }
      runStart = ++i;
    } else {
      endRun(i);
      caretWaiting = true;
      runStart = ++i;
    }
  }
  if (!caretWaiting) endRun(size);
}

}  // namespace colour_reader

// Hands sink(ShownRun) the characters of one line as shown, codes taken out, each line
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
  if (n > 0) sink(ShownRun{std::string_view(stripped, n), colour_reader::kLightGrey, false});
}

}  // namespace tovran
