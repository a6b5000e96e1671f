// The listing's line pieces: the two centring rules, the file line's middle part, sizes and
// descriptions.
#include "listing/listing_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_pieces.h"
#include "util/text.h"

namespace tovran {
namespace {

using tovran::testing::Blanks;

TEST(ListingText, CentringToAWidth) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string centred;
  };
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"FILE AREA: (ABCDE)", 78, Blanks(30) + "FILE AREA: (ABCDE)" + Blanks(30)},
      {"FILE AREA: (ABCD)", 78, Blanks(31) + "FILE AREA: (ABCD)" + Blanks(30)},
      {"TOTAL of 10k in 1 file(s)", 77, Blanks(26) + "TOTAL of 10k in 1 file(s)" + Blanks(26)},
      {"TOTAL of 100k in 1 file(s)", 77, Blanks(26) + "TOTAL of 100k in 1 file(s)" + Blanks(25)},
      {"", 78, Blanks(78)},
      {std::string(77, 'y'), 78, " " + std::string(77, 'y')},
      {std::string(78, 'y'), 78, " " + std::string(78, 'y')},
      // One blank in front of 80 characters pushes the last one out.
      {eighty, 78, " " + std::string(79, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentreToWidth(c.text, c.width), c.centred) << '"' << c.text << '"';
  }
}

TEST(ListingText, TitleCentring) {
  struct Case {
    std::string text;
    std::size_t before;
  };
  const Case cases[] = {
      {"File Listings since specified date of: [ALL DATES]", 14},
      {"File Listings since specified date of: [06/15/24]", 14},
      {"File Areas Scanned: [ALL File Areas]", 21},
      {"File Areas Scanned: [Set Scan Areas ONLY]", 18},
      {"File Listings as of: [06/20/24]", 23},
      {"", 39},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleCentre(c.text), Blanks(c.before) + c.text + Blanks(c.before)) << c.text;
  }
  EXPECT_EQ(TitleCentre(std::string(79, 'z')), " " + std::string(79, 'z'));
}

TEST(ListingText, KilobytesRoundHalvesUp) {
  struct Case {
    std::uint16_t blocks;
    std::int32_t kilobytes;
  };
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{11, 1}, Case{12, 2}, Case{20, 3},
                        Case{782, 98}, Case{65535, 8192}}) {
    EXPECT_EQ(KilobytesOf(c.blocks), c.kilobytes) << c.blocks << " blocks";
  }
}

TEST(ListingText, MiddlePart) {
  struct Case {
    std::int16_t cts;
    std::uint16_t blocks;
    std::uint8_t status;
    const char* middle;
  };
  const Case cases[] = {
      {0, 4, 0, "  0     1k  "},       {5, 12, 0, "  5     2k  "},
      {-100, 782, 0, "-100    98k  "},  // one wider than usual
      {999, 65535, 0, "999  8192k  "}, {32767, 0, 0, "32767     0k  "},
      {1, 8, 0x01, "  UNVALID   "},    {1, 8, 0x02, "  OFFLINE   "},
      {1, 8, 0x04, "  RESUME    "},    {1, 8, 0x03, "  OFFLINE   "},
      {1, 8, 0x05, "  RESUME    "},    {1, 8, 0x06, "  OFFLINE   "},
      {1, 8, 0xF8, "  1     1k  "},  // bits 3 to 7 mean nothing
  };
  for (const Case& c : cases) {
    FileRecord file;
    file.cts = c.cts;
    file.blocks = c.blocks;
    file.status = c.status;
    EXPECT_EQ(MiddlePart(file), c.middle) << c.cts << " " << c.blocks << " " << int{c.status};
  }
}

TEST(ListingText, DescriptionsAreCutBeforeTheirColourCodesGo) {
  const std::string seventy =
      "|12Seventy characters of text, ^3cut at fifty before the codes go away";
  ASSERT_EQ(seventy.size(), 70u);
  EXPECT_EQ(ListedDescription(seventy), "Seventy characters of text, cut at fifty befo");
  EXPECT_EQ(ListedDescription(std::string(60, 'd')), std::string(50, 'd'));
  EXPECT_EQ(ListedDescription(""), "");
  EXPECT_EQ(ExtendedLine("|10Green ^1extra"), Blanks(25) + "Green extra");
  EXPECT_EQ(ExtendedLine(std::string(50, 'e')), Blanks(25) + std::string(50, 'e'));
}

// The scan's own colour-code removal gives what StripColorCodes gives, the order of the two
// kinds of code included.
TEST(ListingText, AppendedTextsMatchTheirPlainForms) {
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
    std::string out = "keep:";
    AppendStripped(out, text);
    EXPECT_EQ(out, "keep:" + StripColorCodes(text)) << text;
    EXPECT_EQ(ListedDescription(text), StripColorCodes(text.substr(0, 50))) << text;
    EXPECT_EQ(ExtendedLine(text), std::string(25, ' ') + StripColorCodes(text.substr(0, 50)))
        << text;
  }
  // Counts and sizes wider than their columns, and the extremes of their fields.
  struct Case {
    std::int16_t cts;
    std::uint16_t blocks;
    std::string middle;
  };
  for (const Case& c : {Case{-32768, 65535, "-32768  8192k  "}, Case{32767, 0, "32767     0k  "},
                        Case{1000, 14464, "1000  1808k  "}, Case{-5, 3, " -5     0k  "}}) {
    FileRecord file;
    file.cts = c.cts;
    file.blocks = c.blocks;
    EXPECT_EQ(MiddlePart(file), c.middle) << c.cts << " " << c.blocks;
  }
}

TEST(ListingText, TotalsLines) {
  EXPECT_EQ(AreaTotalsText(0, 0), Blanks(13) + "0k  in 0 file(s)");
  EXPECT_EQ(AreaTotalsText(119, 7), Blanks(11) + "119k  in 7 file(s)");
  EXPECT_EQ(AreaTotalsText(2147483647, 1), Blanks(4) + "2147483647k  in 1 file(s)");
  EXPECT_EQ(GrandTotalText(223, 10), "TOTAL of 223k in 10 file(s)");
  EXPECT_EQ(AreaTitleText("Games"), "FILE AREA: (Games)");
}

}  // namespace
}  // namespace tovran

namespace tovran {
namespace {

// Every text of up to seven characters of both marks and two plain ones: the removal in one
// pass gives what StripColorCodes gives, however the codes meet, overlap or are cut short.
TEST(ListingText, OnePassStrippingMatchesStripColorCodesOnEveryShortText) {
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
  char out[16];
  for (const std::string& text : texts) {
    std::size_t n = StripInto(text, out);
    ASSERT_EQ(std::string(out, n), StripColorCodes(text)) << text;
  }
  // Beyond 255 characters nothing is looked at.
  std::string longText = std::string(254, 'x') + "^yz";
  char wide[300];
  EXPECT_EQ(std::string(wide, StripInto(longText, wide)), std::string(254, 'x'));
}

// The middle part of every count and size around the widths of their columns, against the
// documented form: the count right-aligned in 3, two blanks, the size in 4, "k  ".
TEST(ListingText, MiddlePartOfCountsAndSizesAroundTheirColumnWidths) {
  const std::int16_t counts[] = {-32768, -1000, -100, -99, -10, -9,   -1,   0,     1,
                                 9,      10,    99,   100, 999, 1000, 9999, 10000, 32767};
  const std::uint16_t sizes[] = {0, 3, 4, 11, 12, 75, 76, 795, 796, 7995, 7996, 65531, 65535};
  for (std::int16_t cts : counts) {
    for (std::uint16_t blocks : sizes) {
      std::string expected =
          RightAlign(IntToText(cts), 3) + "  " + RightAlign(IntToText((blocks + 4) / 8), 4) + "k  ";
      char out[kMiddlePartMax];
      std::size_t n = MiddlePartInto(0, cts, blocks, out);
      EXPECT_EQ(std::string(out, n), expected) << cts << " " << blocks;
    }
  }
  char out[kMiddlePartMax];
  EXPECT_EQ(std::string(out, MiddlePartInto(kUnvalid | kResumeLater, 5, 8, out)), "  RESUME    ");
}

}  // namespace
}  // namespace tovran
