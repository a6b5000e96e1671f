// The board's texts as the web page and the JSON document write them: colour codes read as
// the stripper removes them, escaping, glyphs, dates and status words.
#include "listing/web_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "listing/colour_reader.h"
#include "listing/listing_events.h"
#include "util/dates.h"
#include "util/text.h"

namespace tovran {
namespace {

std::string Coloured(std::string_view line, ColorDialect dialect = ColorDialect::kRenegade) {
  WebOut out;
  AppendHtmlColoured(out, line, dialect);
  return std::string(out.View());
}

TEST(WebText, RenegadeCodesBecomeThePcColours) {
  struct Case {
    std::string_view line;
    std::string html;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"|12Red|07 grey", "<span class=f12>Red</span><span class=f7> grey</span>"},
      // 16 to 31 set the background and keep the foreground.
      {"|17|14Y", "<span class=\"f14 b1\">Y</span>"},
      {"a|14b|31c", "a<span class=f14>b</span><span class=\"f14 b15\">c</span>"},
      // The scheme's codes: ^1 white, ^0 light grey.
      {"^1X^0y", "<span class=f15>X</span><span class=f7>y</span>"},
      // What the stripper takes out without a colour: non-digits, 32 and above, a cut code.
      {"|ab|1", ""},
      {"x|99y", "xy"},
      {"||12ab", "2ab"},
      {"^^1", "1"},
      {"^x!", "!"},
      // The "|" code goes first; the "^" then takes the digit behind it.
      {"^|121X", "<span class=f15>X</span>"},
      // Codes with nothing after them open no span.
      {"A|04", "A"},
      // Codes after long runs of text, and a run of text longer than eight after a code.
      {"Sixteen letters.|12and then red ^1white",
       "Sixteen letters.<span class=f12>and then "
       "red </span><span class=f15>white</span>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Coloured(c.line), c.html) << c.line;
}

TEST(WebText, ShownTextIsWhatTheStripperLeaves) {
  const std::string_view lines[] = {"|12Red|07 grey",
                                    "||12ab",
                                    "^^1",
                                    "^|121X",
                                    "a|",
                                    "^",
                                    "|1^2|3^",
                                    "x^|12y^^z",
                                    "|0912^3|",
                                    "^1^|^2",
                                    "Sixteen letters.|12and ^^then|0912^3 more text after ^"};
  for (std::string_view line : lines) {
    std::string plain;
    ReadColourCodes(line, ColorDialect::kRenegade,
                    [&plain](ShownRun run) { plain.append(run.text); });
    EXPECT_EQ(plain, StripColorCodes(ColorDialect::kRenegade, line)) << line;
  }
}

TEST(WebText, EverythingFromTheBoardIsEscaped) {
  EXPECT_EQ(Coloured("<&>\"'"), "&lt;&amp;&gt;&quot;&#39;");
  EXPECT_EQ(Coloured("</table><script>"), "&lt;/table&gt;&lt;script&gt;");
  // Whatever its place among long runs of plain text; 0x7F is the house glyph.
  EXPECT_EQ(Coloured("abcdefgh<ijklmnopqrstuvw'xyz01234&\x7F"),
            "abcdefgh&lt;ijklmnopqrstuvw&#39;xyz01234&amp;\xE2\x8C\x82");
  // Glyphs of code page 437: e acute, light shade, the smiling face of 1, 0 as a blank.
  EXPECT_EQ(Coloured(std::string_view("\x82\xB0\x01\x00", 4)), "\xC3\xA9\xE2\x96\x91\xE2\x98\xBA ");
  WebOut out;
  AppendHtmlText(out, "|12&");
  EXPECT_EQ(out.View(), "|12&amp;");
}

TEST(WebText, JsonStrings) {
  struct Case {
    std::string_view text;
    std::string json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
      {"<script>&amp;", "\"<script>&amp;\""},
      {"abcdefgh\"ijklmnopqrstuvw\\xyz\xB0", "\"abcdefgh\\\"ijklmnopqrstuvw\\\\xyz\xE2\x96\x91\""},
      {"\x82\xCD", "\"\xC3\xA9\xE2\x95\x90\""},
      // Control bytes are the PC's glyphs, so nothing needs a \u escape.
      {"\x01\x1B", "\"\xE2\x98\xBA\xE2\x86\x90\""},
  };
  for (const Case& c : cases) {
    WebOut out;
    AppendJsonString(out, c.text);
    EXPECT_EQ(out.View(), c.json) << c.text;
  }
  // The plain line says whether it is the whole stored line: a code taken out, even one that
  // sets no colour, makes it another.
  struct PlainCase {
    std::string_view line;
    std::string_view json;
    bool same;
  };
  const PlainCase plains[] = {
      {"|14Doom|07 \"2\"", "\"Doom \\\"2\\\"\"", false},
      {"Doom \"2\"", "\"Doom \\\"2\\\"\"", true},
      {"", "\"\"", true},
      {"a|99b", "\"ab\"", false},
      {"a^xb", "\"ab\"", false},
      {"100% <free> & \xB0", "\"100% <free> & \xE2\x96\x91\"", true},
  };
  for (const PlainCase& c : plains) {
    WebOut plain;
    EXPECT_EQ(AppendJsonPlain(plain, c.line, ColorDialect::kRenegade), c.same) << c.line;
    EXPECT_EQ(plain.View(), c.json) << c.line;
  }
}

TEST(WebText, DatesOfDayNumbers) {
  struct Case {
    std::int64_t day;
    std::string iso;
  };
  const Case cases[] = {
      {0, "1985-01-01"},
      {364, "1985-12-31"},
      {365, "1986-01-01"},
      {1154, "1988-02-29"},
      {1155, "1988-03-01"},
      {DateToDayNumber("06/15/94"), "1994-06-15"},
      {DateToDayNumber("12/31/84"), "2084-12-31"},
      {DateToDayNumber("03/01/00"), "2000-03-01"},
      // The last day 16 bits can hold, and days far past it.
      {65535, "2164-06-06"},
      {100000, "2258-10-17"},
      {2000000, "7460-10-25"},
  };
  for (const Case& c : cases) {
    WebOut out;
    AppendIsoDate(out, DateOfDayNumber(c.day));
    EXPECT_EQ(out.View(), c.iso) << c.day;
  }
  WebOut time;
  AppendIsoTime(time, {3, 5, 9});
  EXPECT_EQ(time.View(), "03:05:09");
}

TEST(WebText, WholeNumbers) {
  struct Case {
    std::int64_t n;
    std::string_view text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {12345, "12345"},
      {99999999, "99999999"},
      {100000000, "100000000"},
      {-1, "-1"},
      {-100, "-100"},
      {4294967296, "4294967296"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    WebOut out;
    AppendNumber(out, c.n);
    EXPECT_EQ(out.View(), c.text) << c.n;
  }
}

TEST(WebText, StatusWordsAreTheListingsOwn) {
  EXPECT_EQ(StatusText(FileStatusWord::kNone), "");
  EXPECT_EQ(StatusText(FileStatusWord::kOffline), "OFFLINE");
  EXPECT_EQ(StatusText(FileStatusWord::kResume), "RESUME");
  EXPECT_EQ(StatusText(FileStatusWord::kUnvalid), "UNVALID");
}

}  // namespace
}  // namespace tovran
