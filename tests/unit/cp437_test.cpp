// Code page 437 as Unicode: the glyph of every code, and the codes found again from the
// characters a UTF-8 terminal sends.
#include "util/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tovran {
namespace {

TEST(Cp437ToUtf8, GlyphsOfThePcCharacterSet) {
  struct Case {
    int ch;
    const char* utf8;
  };
  const Case cases[] = {
      {0, " "},  // shown as a blank
      {'A', "A"},
      {'~', "~"},
      {1, "\xE2\x98\xBA"},    // U+263A smiling face
      {13, "\xE2\x99\xAA"},   // U+266A eighth note
      {27, "\xE2\x86\x90"},   // U+2190 left arrow
      {127, "\xE2\x8C\x82"},  // U+2302 house
      {130, "\xC3\xA9"},      // U+00E9 e acute
      {176, "\xE2\x96\x91"},  // U+2591 light shade
      {179, "\xE2\x94\x82"},  // U+2502 vertical line
      {191, "\xE2\x94\x90"},  // U+2510 down and left
      {196, "\xE2\x94\x80"},  // U+2500 horizontal line
      {218, "\xE2\x94\x8C"},  // U+250C down and right
      {219, "\xE2\x96\x88"},  // U+2588 full block
      {225, "\xC3\x9F"},      // U+00DF sharp s
      {254, "\xE2\x96\xA0"},  // U+25A0 black square
      {255, "\xC2\xA0"},      // U+00A0 no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(static_cast<std::uint8_t>(c.ch)), c.utf8) << c.ch;
  }
  // Every code has a glyph of its own (0 and 32 share the blank), each well-formed UTF-8.
  std::set<std::string_view> seen;
  for (int ch = 1; ch < 256; ++ch) {
    std::string_view g = Cp437ToUtf8(static_cast<std::uint8_t>(ch));
    ASSERT_GE(g.size(), 1u) << ch;
    ASSERT_LE(g.size(), 3u) << ch;
    auto lead = static_cast<std::uint8_t>(g[0]);
    std::size_t expectedLength = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    EXPECT_EQ(g.size(), expectedLength) << ch;
    for (std::size_t k = 1; k < g.size(); ++k) {
      EXPECT_EQ(static_cast<std::uint8_t>(g[k]) & 0xC0, 0x80) << ch;
    }
    EXPECT_TRUE(seen.insert(g).second) << "duplicate glyph for " << ch;
  }
  // Typed back on a UTF-8 terminal, the upper half finds its codes again.
  EXPECT_EQ(Cp437FromUnicode(0x250C), 218);
  EXPECT_EQ(Cp437FromUnicode(0x00E9), 130);
  EXPECT_EQ(Cp437FromUnicode(0x00A0), 255);
  EXPECT_EQ(Cp437FromUnicode(0x263A), -1);  // a control code's glyph is not a key
  EXPECT_EQ(Cp437FromUnicode(0x20AC), -1);  // the euro sign is not on the PC
  EXPECT_EQ(Cp437FromUnicode('A'), -1);
}

}  // namespace
}  // namespace tovran
