// The board's colour codes, read into the characters shown and their colours.
#include "listing/colour_codes.h"

#include <array>

namespace tovran {
namespace {

// The scheme a Renegade board is set up with before its SysOp changes it: ^0 to ^9.
constexpr std::array<std::uint8_t, 10> kCaretColours = {7, 15, 11, 14, 9, 13, 10, 12, 8, 3};

constexpr int kNoCode = -1;
constexpr int kCaretBase = 100;  // a "^" code: kCaretBase + digit; "|" codes are 0 to 31

struct Piece {
  std::uint8_t ch = 0;
  int code = kNoCode;  // kNoCode for a character
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// First removal: "|" takes the two characters behind it, whatever they are; two digits of 00
// to 31 make a colour.
void TakePipes(std::string_view text, std::vector<Piece>& pieces) {
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '|') {
      pieces.push_back({static_cast<std::uint8_t>(text[i]), kNoCode});
      ++i;
      continue;
    }
    if (i + 2 < text.size() && IsDigit(text[i + 1]) && IsDigit(text[i + 2])) {
      int n = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
      if (n < 32) pieces.push_back({0, n});
    }
    i += 3;
  }
}

// Second removal, over the characters the first left: "^" takes the one after it; a digit
// makes a colour of the scheme.
void TakeCarets(std::vector<Piece>& pieces) {
  std::size_t kept = 0;
  bool caretWaiting = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Piece p = pieces[i];
    if (p.code == kNoCode && caretWaiting) {
      caretWaiting = false;
      if (IsDigit(static_cast<char>(p.ch))) pieces[kept++] = {0, kCaretBase + (p.ch - '0')};
      continue;
    }
    if (p.code == kNoCode && p.ch == '^') {
      caretWaiting = true;
      continue;
    }
    pieces[kept++] = p;
  }
  pieces.resize(kept);
}

std::uint8_t Apply(std::uint8_t attribute, int code) {
  if (code >= kCaretBase) return CaretColour(code - kCaretBase);
  if (code < 16) return static_cast<std::uint8_t>((attribute & 0xF0) | code);
  return static_cast<std::uint8_t>((attribute & 0x0F) | ((code - 16) << 4));
}

}  // namespace

std::string_view DialectName(CodeDialect dialect) {
  switch (dialect) {
    case CodeDialect::kPlain:
      return "plain";
    case CodeDialect::kRenegade:
      return "renegade";
  }
  return "plain";
}

std::uint8_t CaretColour(int digit) {
  return digit >= 0 && digit < 10 ? kCaretColours[static_cast<std::size_t>(digit)] : 7;
}

void ShowColourCodes(std::string_view text, CodeDialect dialect, std::vector<ShownChar>& out) {
  if (dialect == CodeDialect::kPlain) {
    for (char c : text) out.push_back({static_cast<std::uint8_t>(c), 7, false});
    return;
  }
  std::vector<Piece> pieces;
  pieces.reserve(text.size());
  TakePipes(text, pieces);
  TakeCarets(pieces);
  std::uint8_t attribute = 7;
  bool coloured = false;
  for (const Piece& p : pieces) {
    if (p.code != kNoCode) {
      attribute = Apply(attribute, p.code);
      coloured = true;
      continue;
    }
    out.push_back({p.ch, attribute, coloured});
  }
}

}  // namespace tovran
