// The dialects' names and Renegade's colour scheme.
#include "listing/colour_reader.h"

#include <array>

namespace tovran {
namespace {

// The scheme a Renegade board is set up with before its SysOp changes it: ^0 to ^9.
constexpr std::array<std::uint8_t, 10> kCaretColours = {7, 15, 11, 14, 9, 13, 10, 12, 8, 3};

}  // namespace

std::string_view DialectName(ColorDialect dialect) {
  // Every dialect is named here: a new one is a compile error until it is.
  switch (dialect) {
    case ColorDialect::kRenegade:
      return "renegade";
    case ColorDialect::kSynchronet:
      return "synchronet";
    case ColorDialect::kAnsi:
      return "ansi";
    case ColorDialect::kEnigma:
      return "enigma";
    case ColorDialect::kWwiv:
      return "wwiv";
  }
  return "renegade";
}

std::uint8_t CaretColour(int digit) {
  return digit >= 0 && digit < 10 ? kCaretColours[static_cast<std::size_t>(digit)] : 7;
}

}  // namespace tovran
