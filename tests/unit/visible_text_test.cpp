// Outside text made fit to show: control characters written out, letters kept, in the text's
// own character set.
#include "util/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tovran {
namespace {

TEST(VisibleText, Cp437ShowsItsLettersAndWritesOutControls) {
  const struct {
    std::string in;
    std::string out;
  } kCases[] = {
      {"JOHN SMITH", "JOHN SMITH"},
      // A terminal title and a screen clear, as a caller's alias may carry them.
      {"\x1b]0;OWNED\x07\x1b[2J", "\\x1b]0;OWNED\\x07\\x1b[2J"},
      // A NUL does not end the text.
      {std::string("JOHN\0SMITH", 10), "JOHN\\x00SMITH"},
      {"A\x7f\r\nB", "A\\x7f\\x0d\\x0aB"},
      // 9Bh is a letter of code page 437 (the cent sign), never the C1 CSI; 80h is C cedilla,
      // 0E1h the sharp s.
      {"\x9b\x80\xe1", "\xc2\xa2\xc3\x87\xc3\x9f"},
      {"C:\\BBS\\NEWFILES.TXT", "C:\\BBS\\NEWFILES.TXT"},
  };
  for (const auto& c : kCases) EXPECT_EQ(VisibleCp437(c.in), c.out) << c.in;
}

TEST(VisibleText, Utf8WritesOutC0DelC1AndBrokenBytes) {
  const struct {
    std::string in;
    std::string out;
  } kCases[] = {
      {"/srv/bbs/caf\xc3\xa9", "/srv/bbs/caf\xc3\xa9"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f", "\\x7f"},
      // U+009B, the C1 CSI, written as UTF-8; U+00A0 just past the C1 range is kept.
      {"\xc2\x9b"
       "2J\xc2\xa0",
       "\\u009b2J\xc2\xa0"},
      {"\xc2\x80", "\\u0080"},
      // A lone 9Bh byte (an 8-bit terminal's CSI), an overlong ESC, a cut character.
      {"\x9b"
       "2J",
       "\\x9b2J"},
      {"\xc0\x9b", "\\xc0\\x9b"},
      {"ok\xe2\x82", "ok\\xe2\\x82"},
      {"\xe2\x82\xac", "\xe2\x82\xac"},
  };
  for (const auto& c : kCases) EXPECT_EQ(VisibleUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tovran
