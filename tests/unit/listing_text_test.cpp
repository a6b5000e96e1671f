// The listing's line pieces: the two centring rules, the file line's middle part and the
// totals.
#include "listing/listing_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards/renegade/file_base.h"
#include "support/text_pieces.h"
#include "util/text.h"

namespace tovran {
namespace {

using tovran::testing::Blanks;

// The middle part of a Renegade file: its size in 128-byte blocks.
std::string MiddlePart(std::uint8_t status, std::int16_t cts, std::uint16_t blocks) {
  char out[kMiddlePartMax];
  return std::string(out, MiddlePartInto(status, cts, KilobytesOf(blocks), out));
}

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
    EXPECT_EQ(MiddlePart(c.status, c.cts, c.blocks), c.middle)
        << c.cts << " " << c.blocks << " " << int{c.status};
  }
}

// Counts and sizes wider than their columns, and the extremes of their fields.
TEST(ListingText, MiddlePartOfWideCountsAndSizes) {
  struct Case {
    std::int16_t cts;
    std::uint16_t blocks;
    std::string middle;
  };
  for (const Case& c : {Case{-32768, 65535, "-32768  8192k  "}, Case{32767, 0, "32767     0k  "},
                        Case{1000, 14464, "1000  1808k  "}, Case{-5, 3, " -5     0k  "}}) {
    EXPECT_EQ(MiddlePart(0, c.cts, c.blocks), c.middle) << c.cts << " " << c.blocks;
  }
  // Other boards' sizes in kilobytes may need more than the 4 columns.
  char out[kMiddlePartMax];
  EXPECT_EQ(std::string(out, MiddlePartInto(0, 7, 123456, out)), "  7  123456k  ");
  EXPECT_EQ(std::string(out, MiddlePartInto(0, -2147483647 - 1, -2147483647 - 1, out)),
            "-2147483648  -2147483648k  ");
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
      EXPECT_EQ(MiddlePart(0, cts, blocks), expected) << cts << " " << blocks;
    }
  }
  EXPECT_EQ(MiddlePart(kUnvalid | kResumeLater, 5, 8), "  RESUME    ");
}

}  // namespace
}  // namespace tovran
