// Colour-code removal in one pass over the text, with no allocation; UTF-8 into code page 437.
#include "util/color_codes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/cp437.h"
#include "util/utf8.h"

namespace tovran {
namespace {

constexpr std::size_t kStrippedLimit = 255;

// The marks of a text found with memchr, one look at a time.
class ScannedMarks {
 public:
  explicit ScannedMarks(std::string_view text) : text_(text) {}
  bool None() const {
    return std::memchr(text_.data(), '|', text_.size()) == nullptr &&
           std::memchr(text_.data(), '^', text_.size()) == nullptr;
  }
  // Where the next mark is at or after from, or the text's end.
  std::size_t Next(char mark, std::size_t from) const {
    if (from >= text_.size()) return text_.size();
    const void* at = std::memchr(text_.data() + from, mark, text_.size() - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text_.data())
              : text_.size();
  }

 private:
  std::string_view text_;
};

#if defined(__SSE2__)
// The marks of a text of at most 64 characters (a description, an extended line), found all
// at once: one bit for each, as the many short texts of a scan want it.
class MaskedMarks {
 public:
  static constexpr std::size_t kRoom = 64;
  explicit MaskedMarks(std::string_view text) : size_(text.size()) {
    alignas(16) char copy[kRoom] = {};
    std::memcpy(copy, text.data(), text.size());
    for (std::size_t chunk = 0; chunk < kRoom; chunk += 16) {
      const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(copy + chunk));
      const auto bits = [&](char c) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)))))
               << chunk;
      };
      pipes_ |= bits('|');
      carets_ |= bits('^');
    }
  }
  bool None() const { return (pipes_ | carets_) == 0; }
  std::size_t Next(char mark, std::size_t from) const {
    if (from >= size_) return size_;
    const std::uint64_t after = (mark == '|' ? pipes_ : carets_) >> from;
    return after ? from + static_cast<std::size_t>(__builtin_ctzll(after)) : size_;
  }

 private:
  std::size_t size_;
  std::uint64_t pipes_ = 0;
  std::uint64_t carets_ = 0;
};
#endif

template <typename Marks>
std::size_t StripRenegadeWith(std::string_view text, const Marks& marks, char* out) {
  // Both removals in one pass: "|" takes the two characters behind it out of the text, and
  // "^" takes the one that follows it among the characters the first removal leaves, which
  // may come after a "|" code. Plain runs between marks are copied whole.
  if (marks.None()) {
    std::memcpy(out, text.data(), text.size());
    return text.size();
  }
  char* start = out;
  bool dropNext = false;  // a "^" is waiting for the character it removes
  std::size_t pipe = marks.Next('|', 0);
  std::size_t caret = marks.Next('^', 0);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t mark = std::min(pipe, caret);
    if (at < mark) {
      if (dropNext) {
        dropNext = false;
        ++at;
        continue;
      }
      std::memcpy(out, text.data() + at, mark - at);
      out += mark - at;
      at = mark;
      continue;
    }
    if (at == pipe) {
      at += 3;
      pipe = marks.Next('|', at);
      if (caret < at) caret = marks.Next('^', at);
    } else {
      // This "^" is either the character a "^" before it removes, or a code of its own.
      dropNext = !dropNext;
      ++at;
      caret = marks.Next('^', at);
    }
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t StripRenegadeInto(std::string_view text, char* out) {
  text = text.substr(0, kStrippedLimit);
#if defined(__SSE2__)
  if (text.size() <= MaskedMarks::kRoom) return StripRenegadeWith(text, MaskedMarks(text), out);
#endif
  return StripRenegadeWith(text, ScannedMarks(text), out);
}

constexpr char kCtrlA = '\x01';
constexpr char kEscape = '\x1B';

// Where the ANSI sequence whose ESC is at text[at] ends.
std::size_t PastEscape(std::string_view text, std::size_t at) {
  ++at;
  if (at < text.size() && text[at] == '[') {
    ++at;
    while (at < text.size() && !(text[at] >= 0x40 && text[at] <= 0x7E)) ++at;
  }
  return at < text.size() ? at + 1 : at;  // the final byte, or the one character after ESC
}

// Ctrl-A codes (when ctrlA) and ANSI sequences out; plain runs between them copied whole.
std::size_t StripControlInto(std::string_view text, bool ctrlA, char* out) {
  text = text.substr(0, kStrippedLimit);
  char* start = out;
  const ScannedMarks marks(text);
  // Each mark is looked for again only once the text before it is passed.
  std::size_t escape = marks.Next(kEscape, 0);
  std::size_t code = ctrlA ? marks.Next(kCtrlA, 0) : text.size();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t mark = std::min(escape, code);
    std::memcpy(out, text.data() + at, mark - at);
    out += mark - at;
    if (mark == text.size()) break;
    at = mark == code ? std::min(mark + 2, text.size()) : PastEscape(text, mark);
    if (escape < at) escape = marks.Next(kEscape, at);
    if (code < at) code = ctrlA ? marks.Next(kCtrlA, at) : text.size();
  }
  return static_cast<std::size_t>(out - start);
}

// Lower-case letters are not codes: ENiGMA½ leaves "|ab" as text.
bool EnigmaCodeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::size_t StripEnigmaInto(std::string_view text, char* out) {
  text = text.substr(0, kStrippedLimit);
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|' && i + 2 < text.size() && EnigmaCodeCharacter(text[i + 1]) &&
        EnigmaCodeCharacter(text[i + 2])) {
      i += 2;
      continue;
    }
    out[n++] = text[i];
  }
  return n;
}

constexpr char kHeart = 3;

bool Digit(char c) {
  return c >= '0' && c <= '9';
}
bool Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool WwivPipeCharacter(char c) {
  return c == '#' || Digit(c);
}

// The length of the ANSI sequence at text[i], 0 when WWIV would not take it for one: "[" after
// the ESC and an "m" somewhere later; the sequence runs to its first letter.
std::size_t SequenceAt(std::string_view text, std::size_t i) {
  if (text.size() - i < 3 || text[i + 1] != '[' || text.find('m', i) == std::string_view::npos) {
    return 0;
  }
  std::size_t end = i + 1;
  while (end < text.size() && !Letter(text[end])) ++end;
  return end < text.size() ? end + 1 - i : text.size() - i;
}

// WWIV's own stripper does not test the byte after a sequence for another ESC; this one does,
// so that no ESC of back-to-back sequences reaches the caller's terminal.
std::size_t StripWwivInto(std::string_view text, char* out) {
  text = text.substr(0, kStrippedLimit);
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    std::size_t skip = 0;
    if (c == kEscape) {
      skip = SequenceAt(text, i);
    } else if (c == '|' && i + 2 < text.size() && WwivPipeCharacter(text[i + 1]) &&
               WwivPipeCharacter(text[i + 2])) {
      skip = 3;
    } else if (c == kHeart && i + 1 < text.size() && Digit(text[i + 1])) {
      skip = 2;
    }
    if (skip == 0) {
      out[n++] = c;
      skip = 1;
    }
    i += skip;
  }
  return n;
}

}  // namespace

std::size_t StripColorCodesInto(ColorDialect dialect, std::string_view text, char* out) {
  switch (dialect) {
    case ColorDialect::kSynchronet:
      return StripControlInto(text, true, out);
    case ColorDialect::kAnsi:
      return StripControlInto(text, false, out);
    case ColorDialect::kEnigma:
      return StripEnigmaInto(text, out);
    case ColorDialect::kWwiv:
      return StripWwivInto(text, out);
    case ColorDialect::kRenegade:
      break;
  }
  return StripRenegadeInto(text, out);
}

std::string StripColorCodes(ColorDialect dialect, std::string_view text) {
  char stripped[kStrippedLimit];
  return std::string(stripped, StripColorCodesInto(dialect, text, stripped));
}

std::size_t Utf8ToCp437Into(std::string_view text, char* out) {
  char* start = out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) {
      *out++ = text[at++];
      continue;
    }
    const std::size_t length = Utf8Length(lead);
    const std::int32_t codePoint =
        length == 0 || at + length > text.size() ? -1 : Utf8Decode(text.substr(at, length));
    if (codePoint < 0 || codePoint > 0x10FFFF ||
        !Utf8IsCharacter(static_cast<char32_t>(codePoint), length)) {
      *out++ = '?';  // each byte of a malformed sequence stands for itself
      ++at;
      continue;
    }
    const int code = Cp437FromUnicode(static_cast<char32_t>(codePoint));
    *out++ = code < 0 ? '?' : static_cast<char>(code);
    at += length;
  }
  return static_cast<std::size_t>(out - start);
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out(text.size(), '\0');
  out.resize(Utf8ToCp437Into(text, out.data()));
  return out;
}

}  // namespace tovran
