// Ctrl-A codes, ANSI sequences and UTF-8 text as the listing takes them.
#include "util/color_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace tovran {
namespace {

struct Case {
  std::string in;
  std::string out;
};

TEST(StripCtrlACodes, EachCodeGoesWithItsCharacter) {
  const Case cases[] = {
      {"plain", "plain"},
      {"\x01hRed\x01n text", "Red text"},
      {"a\x01\x01"
       "b",
       "ab"},  // Ctrl-A's character is itself a Ctrl-A
      {"end\x01", "end"},
      {"|09pipes stay", "|09pipes stay"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripCtrlACodes(c.in), c.out) << c.in;
}

TEST(StripAnsiSequences, CsiAndTwoByteSequences) {
  const Case cases[] = {
      {"\x1B[1;33mYellow\x1B[0m", "Yellow"},
      {"\x1B[2J\x1B[HTop", "Top"},
      {"a\x1B"
       "7b\x1B"
       "8c",
       "abc"},
      {"\x1B[?25lhidden", "hidden"},
      {"cut\x1B[1;3", "cut"},
      {"lone\x1B", "lone"},
      {"\x01hnot ANSI", "\x01hnot ANSI"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripAnsiSequences(c.in), c.out) << c.in;
}

TEST(Utf8ToCp437, PcCharactersKeptOthersQuestionMarks) {
  const Case cases[] = {
      {"ASCII", "ASCII"},
      {"caf\xC3\xA9", "caf\x82"},  // e acute
      {"\xC3\x9C"
       "ber",
       "\x9A"
       "ber"},                                   // U umlaut
      {"\xE2\x96\x91\xE2\x94\x80", "\xB0\xC4"},  // light shade, box line
      {"\xE2\x82\xAC", "?"},                     // euro sign: none in CP437
      {"\xF0\x9F\x98\x80!", "?!"},               // emoji
      {"bad\xC3", "bad?"},                       // cut sequence
      {"\xC0\xAF", "??"},                        // overlong
      {"\xED\xA0\x80", "???"},                   // surrogate
      {"\x80x", "?x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tovran
