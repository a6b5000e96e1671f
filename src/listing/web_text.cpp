// The board's texts as the web page and the JSON document write them: each byte through a
// table of its escaped UTF-8 form, straight into the writer's room.
#include "listing/web_text.h"

#include <array>
#include <charconv>
#include <cstring>

#include "util/cp437.h"

namespace tovran {
namespace {

// A code page 437 byte as it is written: at most six bytes ("&quot;", "\u001f"), copied eight
// at a time (the length rides in the last) and then counted.
struct EscapedGlyph {
  char bytes[7] = {};
  std::uint8_t length = 0;
};
static_assert(sizeof(EscapedGlyph) == 8);
using GlyphTable = std::array<EscapedGlyph, 256>;

// Room enough for any byte of a text, and for the eight that each copy writes.
constexpr std::size_t kGlyphRoom = sizeof(EscapedGlyph);
// A colour change: "</span><span class=\"f15 b15\">".
constexpr std::size_t kSpanRoom = 32;

void SetGlyph(EscapedGlyph& g, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) g.bytes[i] = text[i];
  g.length = static_cast<std::uint8_t>(text.size());
}

GlyphTable MakeHtmlGlyphs() {
  GlyphTable table;
  for (int ch = 0; ch < 256; ++ch) {
    std::string_view text = Cp437ToUtf8(static_cast<std::uint8_t>(ch));
    switch (ch) {
      case '&':
        text = "&amp;";
        break;
      case '<':
        text = "&lt;";
        break;
      case '>':
        text = "&gt;";
        break;
      case '"':
        text = "&quot;";
        break;
      case '\'':
        text = "&#39;";
        break;
      default:
        break;
    }
    SetGlyph(table[static_cast<std::size_t>(ch)], text);
  }
  return table;
}

GlyphTable MakeJsonGlyphs() {
  static constexpr char kHex[] = "0123456789abcdef";
  GlyphTable table;
  for (int ch = 0; ch < 256; ++ch) {
    const std::string_view glyph = Cp437ToUtf8(static_cast<std::uint8_t>(ch));
    EscapedGlyph& g = table[static_cast<std::size_t>(ch)];
    const auto first = static_cast<unsigned char>(glyph[0]);
    if (glyph.size() == 1 && (first == '"' || first == '\\')) {
      SetGlyph(g, first == '"' ? "\\\"" : "\\\\");
    } else if (glyph.size() == 1 && first < 0x20) {
      const char escaped[] = {'\\', 'u', '0', '0', kHex[first >> 4], kHex[first & 0x0F]};
      SetGlyph(g, std::string_view(escaped, sizeof escaped));
    } else {
      SetGlyph(g, glyph);
    }
  }
  return table;
}

// Made once, on the first text written.
const GlyphTable& HtmlGlyphs() {
  static const GlyphTable table = MakeHtmlGlyphs();
  return table;
}

const GlyphTable& JsonGlyphs() {
  static const GlyphTable table = MakeJsonGlyphs();
  return table;
}

inline char* PutGlyph(char* at, const GlyphTable& table, std::uint8_t ch) {
  const EscapedGlyph& g = table[ch];
  std::memcpy(at, &g, sizeof g);
  return at + g.length;
}

// Eight bytes at a time, as words: whether any byte is below n (n up to 128), above n (up to
// 127), or is n.
constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
constexpr std::uint64_t kHighs = kOnes * 128;
constexpr bool AnyBelow(std::uint64_t w, unsigned n) {
  return ((w - kOnes * n) & ~w & kHighs) != 0;
}
constexpr bool AnyAbove(std::uint64_t w, unsigned n) {
  return (((w + kOnes * (127 - n)) | w) & kHighs) != 0;
}
constexpr bool AnyIs(std::uint64_t w, unsigned char n) {
  return AnyBelow(w ^ (kOnes * n), 1);
}

// Whether eight bytes are all printable ASCII that the page writes as they are.
constexpr bool PlainForHtml(std::uint64_t w) {
  return !(AnyBelow(w, 0x20) || AnyAbove(w, 0x7E) || AnyIs(w, '&') || AnyIs(w, '<') ||
           AnyIs(w, '>') || AnyIs(w, '"') || AnyIs(w, '\''));
}

constexpr bool PlainForJson(std::uint64_t w) {
  return !(AnyBelow(w, 0x20) || AnyAbove(w, 0x7E) || AnyIs(w, '"') || AnyIs(w, '\\'));
}

// The text through the table, eight bytes copied at once where none needs its table's form.
template <bool (*kPlain)(std::uint64_t)>
char* PutText(char* at, const GlyphTable& table, std::string_view text) {
  // to stays in a register: nothing written through it can be to itself.
  char* to = at;
  const char* from = text.data();
  const char* const end = from + text.size();
  while (end - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    if (kPlain(word)) {
      std::memcpy(to, from, sizeof word);
      to += sizeof word;
      from += sizeof word;
      continue;
    }
    for (int i = 0; i < 8; ++i) to = PutGlyph(to, table, static_cast<std::uint8_t>(*from++));
  }
  while (from < end) to = PutGlyph(to, table, static_cast<std::uint8_t>(*from++));
  return to;
}

inline char* PutLiteral(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

inline char* PutColourNumber(char* at, int n) {
  if (n >= 10) *at++ = '1';
  *at++ = static_cast<char>('0' + n % 10);
  return at;
}

char* PutSpanStart(char* at, std::uint8_t attribute) {
  const int fg = attribute & 0x0F;
  const int bg = attribute >> 4;
  if (bg == 0) {
    at = PutLiteral(at, "<span class=f");
    at = PutColourNumber(at, fg);
  } else {
    at = PutLiteral(at, "<span class=\"f");
    at = PutColourNumber(at, fg);
    at = PutLiteral(at, " b");
    at = PutColourNumber(at, bg);
    *at++ = '"';
  }
  *at++ = '>';
  return at;
}

// "00" to "99", so two digits are one look-up.
constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
    pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// The last two digits of n (0 or more).
inline char* PutTwoDigits(char* at, int n) {
  const auto pair = static_cast<unsigned>(n) % 100u;
  std::memcpy(at, kDigitPairs.data() + 2 * pair, 2);
  return at + 2;
}

}  // namespace

void AppendHtmlText(WebOut& out, std::string_view cp437) {
  char* at = out.Room(cp437.size() * kGlyphRoom + kGlyphRoom);
  out.Advance(PutText<PlainForHtml>(at, HtmlGlyphs(), cp437));
}

void AppendHtmlColoured(WebOut& out, std::string_view line, ColorDialect dialect) {
  const GlyphTable& glyphs = HtmlGlyphs();
  // Every character a glyph, every code a change of span at most.
  char* at = out.Room(line.size() * (kGlyphRoom + kSpanRoom) + kSpanRoom);
  bool open = false;
  std::uint8_t openAttribute = 0;
  ReadColourCodes(line, dialect, [&](ShownRun run) {
    if (run.coloured && (!open || run.attribute != openAttribute)) {
      if (open) at = PutLiteral(at, "</span>");
      at = PutSpanStart(at, run.attribute);
      open = true;
      openAttribute = run.attribute;
    }
    at = PutText<PlainForHtml>(at, glyphs, run.text);
  });
  if (open) at = PutLiteral(at, "</span>");
  out.Advance(at);
}

void AppendJsonString(WebOut& out, std::string_view cp437) {
  char* at = out.Room(cp437.size() * kGlyphRoom + kGlyphRoom + 2);
  *at++ = '"';
  at = PutText<PlainForJson>(at, JsonGlyphs(), cp437);
  *at++ = '"';
  out.Advance(at);
}

bool AppendJsonPlain(WebOut& out, std::string_view line, ColorDialect dialect) {
  const GlyphTable& glyphs = JsonGlyphs();
  char* at = out.Room(line.size() * kGlyphRoom + kGlyphRoom + 2);
  *at++ = '"';
  // Codes are only ever taken out, so the same count of characters is the same line.
  std::size_t shown = 0;
  ReadColourCodes(line, dialect, [&](ShownRun run) {
    shown += run.text.size();
    at = PutText<PlainForJson>(at, glyphs, run.text);
  });
  *at++ = '"';
  out.Advance(at);
  return shown == line.size();
}

void AppendNumber(WebOut& out, std::int64_t n) {
  constexpr std::size_t kDigits = 20;
  char* at = out.Room(kDigits);
  if (n < 0 || n >= 100'000'000) {
    out.Advance(std::to_chars(at, at + kDigits, n).ptr);
    return;
  }
  // The counts and sizes of a listing: eight digits at most, two at a time from the right.
  char digits[8];
  char* from = digits + sizeof digits;
  auto value = static_cast<std::uint32_t>(n);
  while (value >= 100) {
    from -= 2;
    std::memcpy(from, kDigitPairs.data() + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    from -= 2;
    std::memcpy(from, kDigitPairs.data() + 2 * value, 2);
  } else {
    *--from = static_cast<char>('0' + value);
  }
  const auto length = static_cast<std::size_t>(digits + sizeof digits - from);
  std::memcpy(at, from, length);
  out.Advance(at + length);
}

void AppendIsoDate(WebOut& out, const ListingDate& date) {
  char* at = out.Room(10);
  const int year = date.year < 0 ? 0 : date.year % 10000;
  at = PutTwoDigits(at, year / 100);
  at = PutTwoDigits(at, year);
  *at++ = '-';
  at = PutTwoDigits(at, date.month);
  *at++ = '-';
  out.Advance(PutTwoDigits(at, date.day));
}

void AppendIsoTime(WebOut& out, const ListingTime& time) {
  char* at = out.Room(8);
  at = PutTwoDigits(at, time.hour);
  *at++ = ':';
  at = PutTwoDigits(at, time.minute);
  *at++ = ':';
  out.Advance(PutTwoDigits(at, time.second));
}

}  // namespace tovran
