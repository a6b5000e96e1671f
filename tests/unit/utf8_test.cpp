// The one UTF-8 decoder and encoder: lead bytes, whole characters, forms that are no
// character, and the bytes of code points at each length's edges.
#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tovran {
namespace {

TEST(Utf8Length, LeadBytesAnnounceTheirLengthAndOthersNone) {
  struct Case {
    std::uint8_t lead;
    std::uint8_t length;
  };
  const Case cases[] = {
      {0x41, 0}, {0x7F, 0}, {0x80, 0}, {0xBF, 0},  // ASCII and continuation bytes
      {0xC0, 0}, {0xC1, 0},                        // only overlong forms begin so
      {0xC2, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
      {0xF0, 4}, {0xF4, 4}, {0xF5, 0}, {0xFF, 0},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Length(c.lead), c.length) << int(c.lead);
}

TEST(Utf8Decode, WholeCharactersGiveTheirCodePointAndBrokenOnesMinusOne) {
  struct Case {
    std::string bytes;
    std::int32_t codePoint;
  };
  const Case cases[] = {
      {"\xC3\xA9", 0xE9},             // e acute
      {"\xE2\x95\x94", 0x2554},       // a double box corner
      {"\xF0\x9F\x98\x80", 0x1F600},  // four bytes
      {"\xC3", -1},                   // cut short
      {"\xC3\xA9\xA9", -1},           // one byte too many
      {"\xE2\x41\x94", -1},           // no continuation byte in the middle
      {"A", -1},                      // ASCII begins no sequence
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Decode(c.bytes), c.codePoint) << c.bytes;
}

TEST(Utf8IsCharacter, OverlongFormsAndSurrogatesAreNone) {
  EXPECT_TRUE(Utf8IsCharacter(0x80, 2));
  EXPECT_TRUE(Utf8IsCharacter(0x800, 3));
  EXPECT_TRUE(Utf8IsCharacter(0x10000, 4));
  EXPECT_FALSE(Utf8IsCharacter(0x7FF, 3));   // E0 9F BF
  EXPECT_FALSE(Utf8IsCharacter(0xFFFF, 4));  // F0 8F BF BF
  EXPECT_FALSE(Utf8IsCharacter(0xD800, 3));
  EXPECT_FALSE(Utf8IsCharacter(0xDFFF, 3));
  EXPECT_TRUE(Utf8IsCharacter(0xE000, 3));
}

TEST(Utf8Encode, EachLengthsEdgesAreWrittenInTheirShortestForm) {
  struct Case {
    char32_t codePoint;
    std::string bytes;
  };
  const Case cases[] = {
      {0x20, " "},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x263A, "\xE2\x98\xBA"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    char out[4] = {};
    const std::size_t length = Utf8Encode(c.codePoint, out);
    EXPECT_EQ(std::string(out, length), c.bytes) << std::hex << std::uint32_t(c.codePoint);
  }
}

}  // namespace
}  // namespace tovran
