// The console for terminals that are not UTF-8 or not large enough: code page 437 in ASCII
// stand-ins, the locale's character set, the size warning.
#include <gtest/gtest.h>

#include "host/host_screen.h"

namespace tovran {
namespace {

TEST(ConsoleCharset, Cp437AsciiStandIns) {
  const struct {
    std::uint8_t ch;
    char shown;
  } kCases[] = {
      {0x00, ' '}, {'A', 'A'},  {'~', '~'},  {0xC9, '+'}, {0xBB, '+'}, {0xDA, '+'},
      {0xBF, '+'}, {0xC5, '+'}, {0xC4, '-'}, {0xCD, '-'}, {0xB3, '|'}, {0xBA, '|'},
      {0xB0, '#'}, {0xDB, '#'}, {0x82, 'e'}, {0x8E, 'A'}, {0xA4, 'n'}, {0xAE, '<'},
      {0xAF, '>'}, {0x10, '>'}, {0xE0, '?'}, {0x7F, '?'}, {0xFF, '?'},
  };
  for (const auto& c : kCases) EXPECT_EQ(Cp437ToAscii(c.ch), c.shown) << int(c.ch);
  for (int ch = 0; ch < 256; ++ch) {
    char shown = Cp437ToAscii(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << ch;
  }
}

TEST(ConsoleCharset, LocaleIsUtf8AsTheCLibraryPicksIt) {
  const struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } kCases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {"C", nullptr, "en_US.UTF-8", false},
      {"", "en_US.UTF-8", "C", true},
      {nullptr, "POSIX", "en_US.UTF-8", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LocaleIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(ConsoleCharset, AsciiRendererSendsNoByteAbove127) {
  CellScreen screen;
  screen.Write("\xC9\xCD\xBB ok \x82");
  ScreenRenderer renderer;
  renderer.SetAscii(true);
  std::string out;
  renderer.Render(screen, out);
  EXPECT_NE(out.find("+-+ ok e"), std::string::npos);
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(ConsoleCharset, SizeWarning) {
  EXPECT_EQ(ConsoleSizeWarning(80, 25), "");
  EXPECT_EQ(ConsoleSizeWarning(132, 50), "");
  EXPECT_EQ(ConsoleSizeWarning(0, 0), "");
  EXPECT_EQ(ConsoleSizeWarning(79, 25),
            "the terminal is 79 x 25; the local console needs 80 x 25 and is cut at the "
            "terminal's edges");
  EXPECT_NE(ConsoleSizeWarning(80, 24), "");
}

}  // namespace
}  // namespace tovran
