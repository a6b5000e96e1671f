// The colour-code strippers against their rules as written (Renegade: every "|" with the two
// characters behind it goes first, then every "^" with the one behind it, in the first 255
// characters; Ctrl-A codes and ANSI sequences), and UTF-8 text in code page 437.
#include "util/color_codes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tovran {
namespace {

// The rule done the slow way, one removal after another.
std::string RemovedOneByOne(std::string_view text) {
  std::string s(text.substr(0, 255));
  for (std::size_t p; (p = s.find('|')) != std::string::npos;) s.erase(p, 3);
  for (std::size_t p; (p = s.find('^')) != std::string::npos;) s.erase(p, 2);
  return s;
}

std::string Stripped(std::string_view text) {
  char out[256];
  return std::string(out, StripColorCodesInto(ColorDialect::kRenegade, text, out));
}

TEST(ColorCodes, RenegadeRemovesPipesThenCarets) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  const Case cases[] = {
      {"|09Files", "Files"}, {"^3Word", "Word"}, {"a|b", "a"}, {"text^", "text"},
      {"||12ab", "2ab"},     {"plain", "plain"}, {"|1", ""},   {"^|12x", ""},
      {"a^b|03c", "ac"},     {"|^5x", "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StripColorCodes(ColorDialect::kRenegade, c.text), c.stripped) << c.text;
}

// Arbitrary bytes give a defined result of at most 255 characters.
TEST(ColorCodes, ArbitraryTextsGiveDefinedResults) {
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 256, '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    EXPECT_LE(StripColorCodes(ColorDialect::kRenegade, text).size(), 255u);
  }
}

TEST(ColorCodes, RenegadeCodesHoweverTheyMeet) {
  const std::string texts[] = {
      "",
      "plain",
      "|14A file ^5with codes",
      "^|12x",
      "|^12x",
      "||ab",
      "a|",
      "a|1",
      "a^",
      "^^x",
      "|1^2|3^4",
      "^",
      "|",
      std::string(60, '|'),
      std::string(70, '^') + "tail",
      "no codes but fifty-one characters, one more than cut",
      "\xB3\xC4 high bytes |07ok",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(Stripped(text), RemovedOneByOne(text)) << text;
    EXPECT_EQ(StripColorCodes(ColorDialect::kRenegade, text), RemovedOneByOne(text)) << text;
  }
  // A description is cut to 50 before its codes go, as the listing does.
  const std::string seventy =
      "|12Seventy characters of text, ^3cut at fifty before the codes go away";
  ASSERT_EQ(seventy.size(), 70u);
  EXPECT_EQ(Stripped(seventy.substr(0, 50)), "Seventy characters of text, cut at fifty befo");
}

// Every text of up to seven characters of both marks and two plain ones: the removal in one
// pass gives what the rule gives, however the codes meet, overlap or are cut short.
TEST(ColorCodes, OnePassMatchesTheRuleOnEveryShortText) {
  const char alphabet[] = {'|', '^', 'a', 'b'};
  std::vector<std::string> texts{""};
  for (std::size_t length = 1; length <= 7; ++length) {
    std::vector<std::string> longer;
    for (const std::string& text : texts) {
      if (text.size() != length - 1) continue;
      for (char c : alphabet) longer.push_back(text + c);
    }
    texts.insert(texts.end(), longer.begin(), longer.end());
  }
  ASSERT_EQ(texts.size(), 21845u);
  for (const std::string& text : texts) ASSERT_EQ(Stripped(text), RemovedOneByOne(text)) << text;
  // Beyond 255 characters nothing is looked at.
  EXPECT_EQ(Stripped(std::string(254, 'x') + "^yz"), std::string(254, 'x'));
}

struct Case {
  std::string in;
  std::string out;
};

TEST(ColorCodes, SynchronetCtrlACodesGoWithTheirCharacter) {
  const Case cases[] = {
      {"plain", "plain"},
      {"\x01hRed\x01n text", "Red text"},
      {"a\x01\x01"
       "b",
       "ab"},  // Ctrl-A's character is itself a Ctrl-A
      {"end\x01", "end"},
      {"|09pipes stay", "|09pipes stay"},
      {"\x01h\x1B[1;33mboth\x1B[0m", "both"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StripColorCodes(ColorDialect::kSynchronet, c.in), c.out) << c.in;
}

TEST(ColorCodes, AnsiCsiAndTwoByteSequences) {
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
      {"|09^3stay", "|09^3stay"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripColorCodes(ColorDialect::kAnsi, c.in), c.out) << c.in;
}

// The limit of 255 holds for every dialect, and a code across it is cut with it.
TEST(ColorCodes, EveryDialectReadsTheFirst255) {
  const std::string text = std::string(254, 'x') + "\x01hy";
  EXPECT_EQ(StripColorCodes(ColorDialect::kSynchronet, text), std::string(254, 'x'));
  const std::string ansi = std::string(250, 'x') + "\x1B[1;33mz";
  EXPECT_EQ(StripColorCodes(ColorDialect::kAnsi, ansi), std::string(250, 'x'));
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
      {"\xF4\x90\x80\x80", "????"},              // past U+10FFFF
      {"\x80x", "?x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tovran
