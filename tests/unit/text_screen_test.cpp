// The cell model of the PC text screen: cursor moves, wrapping, scrolling inside the window,
// attributes.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace tovran {
namespace {

std::string Trimmed(const CellScreen& s, int row) {
  std::string text = s.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(CellScreen, ControlCharactersMoveTheCursor) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string row1;
    int x, y;  // the absolute cursor afterwards
  };
  const Case cases[] = {
      {"plain text", "abc", "abc", 4, 1},
      {"backspace moves left without erasing", "abc\b\b", "abc", 2, 1},
      {"backspace then overwrite", "abc\bX", "abX", 4, 1},
      {"backspace at column 1 stays", "\b\bA", "A", 2, 1},
      {"carriage return to column 1", "abc\rX", "Xbc", 2, 1},
      {"line feed keeps the column", "ab\nc", "ab", 4, 2},
      {"bell is not shown", "a\ab", "ab", 3, 1},
      {"other control codes are glyphs", std::string("\x01\x1b\0", 3), std::string("\x01\x1b\0", 3),
       4, 1},
  };
  for (const Case& c : cases) {
    CellScreen s;
    s.Write(c.bytes);
    EXPECT_EQ(Trimmed(s, 1), c.row1) << c.name;
    EXPECT_EQ(s.CursorColumn(), c.x) << c.name;
    EXPECT_EQ(s.CursorRow(), c.y) << c.name;
  }
}

TEST(CellScreen, WritingAtTheRightEdgeWraps) {
  CellScreen s;
  s.GotoXY(79, 1);
  s.Write("xyz");
  EXPECT_EQ(s.At(79, 1).ch, 'x');
  EXPECT_EQ(s.At(80, 1).ch, 'y');
  EXPECT_EQ(s.At(1, 2).ch, 'z');
  EXPECT_EQ(s.CursorColumn(), 2);
  EXPECT_EQ(s.CursorRow(), 2);

  // In a narrower window the wrap goes to the window's left edge.
  s.SetWindow(11, 5, 20, 10);
  s.GotoXY(10, 1);
  s.Write("pq");
  EXPECT_EQ(s.At(20, 5).ch, 'p');
  EXPECT_EQ(s.At(11, 6).ch, 'q');
  EXPECT_EQ(s.WhereX(), 2);
  EXPECT_EQ(s.WhereY(), 2);
}

// Long runs of glyphs and of backspaces in a narrow window: each wraps or stops at its edge.
TEST(CellScreen, RunsOfGlyphsAndBackspacesKeepToTheWindow) {
  CellScreen s;
  s.SetWindow(11, 5, 20, 10);
  s.Write("abcdefghijklmnopqrstuvwxy");  // 25 glyphs: two full rows of ten, then five
  EXPECT_EQ(s.At(11, 5).ch, 'a');
  EXPECT_EQ(s.At(20, 5).ch, 'j');
  EXPECT_EQ(s.At(11, 6).ch, 'k');
  EXPECT_EQ(s.At(20, 6).ch, 't');
  EXPECT_EQ(s.At(15, 7).ch, 'y');
  EXPECT_EQ(s.At(21, 5).ch, ' ') << "nothing beyond the window";
  EXPECT_EQ(s.WhereX(), 6);
  EXPECT_EQ(s.WhereY(), 3);
  s.Write("\b\b\b\b\b\b\b\bZ");  // more backspaces than columns to the left edge
  EXPECT_EQ(s.At(11, 7).ch, 'Z');
  EXPECT_EQ(s.At(12, 7).ch, 'v') << "backspaces erase nothing";
  EXPECT_EQ(s.WhereX(), 2);
  EXPECT_EQ(s.WhereY(), 3);
}

TEST(CellScreen, TheWindowScrollsAndTheStatusRowsStay) {
  CellScreen s;
  s.SetAttribute(112);
  s.GotoXY(1, 24);
  s.Write("status 24");
  s.GotoXY(1, 25);
  s.Write("status 25");
  s.SetWindow(1, 1, 80, 23);
  s.SetAttribute(7);
  s.GotoXY(1, 1);
  s.Write("top line");
  s.GotoXY(1, 23);
  s.SetAttribute(14);
  s.Write("bottom");
  s.SetAttribute(3);
  s.Write("\r\n");  // at the window's bottom: the window scrolls one line

  EXPECT_EQ(Trimmed(s, 22), "bottom");
  EXPECT_EQ(s.At(1, 22).attribute, 14);
  EXPECT_EQ(Trimmed(s, 23), "");
  EXPECT_EQ(s.At(1, 23).attribute, 3);  // the new line is cleared in the current attribute
  EXPECT_EQ(Trimmed(s, 1), "");         // the top line went off the window
  EXPECT_EQ(Trimmed(s, 24), "status 24");
  EXPECT_EQ(Trimmed(s, 25), "status 25");
  EXPECT_EQ(s.At(1, 24).attribute, 112);
  EXPECT_EQ(s.At(80, 25).attribute, 7);
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 23);

  // Wrapping off the bottom-right corner scrolls as well, still inside the window.
  s.GotoXY(80, 23);
  s.Write("!");
  EXPECT_EQ(s.At(80, 22).ch, '!');
  EXPECT_EQ(Trimmed(s, 24), "status 24");

  // A narrower window scrolls only its own columns.
  CellScreen n;
  n.Write("left of the window and the rest");
  n.SetWindow(5, 1, 10, 2);
  n.GotoXY(1, 2);
  n.Write("\n\n");
  EXPECT_EQ(Trimmed(n, 1), "left      e window and the rest");  // columns 5 to 10 cleared
}

TEST(CellScreen, WrittenCellsTakeTheCurrentAttribute) {
  CellScreen s;
  s.SetAttribute(0x1E);
  s.Write("A");
  s.SetAttribute(0x4F);
  s.Write("B\b");  // a backspace changes no cell
  EXPECT_EQ(s.At(1, 1), (ScreenCell{'A', 0x1E}));
  EXPECT_EQ(s.At(2, 1), (ScreenCell{'B', 0x4F}));
  EXPECT_EQ(s.At(3, 1), (ScreenCell{' ', 7}));
  EXPECT_EQ(s.Attribute(), 0x4F);
}

TEST(CellScreen, ClearWindowClearsOnlyTheWindow) {
  CellScreen s;
  for (int row = 1; row <= kScreenRows; ++row) {
    s.GotoXY(1, row);
    s.Write(std::string(kScreenColumns - 1, '#'));
  }
  s.SetWindow(1, 1, 80, 23);
  s.SetAttribute(0x17);
  s.GotoXY(5, 5);
  s.ClearWindow();
  EXPECT_EQ(Trimmed(s, 1), "");
  EXPECT_EQ(Trimmed(s, 23), "");
  EXPECT_EQ(s.At(40, 10), (ScreenCell{' ', 0x17}));
  EXPECT_EQ(Trimmed(s, 24), std::string(79, '#'));
  EXPECT_EQ(Trimmed(s, 25), std::string(79, '#'));
  EXPECT_EQ(s.At(1, 24).attribute, 7);
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
}

TEST(CellScreen, WindowAndGotoAreRelativeAndCheckTheirBounds) {
  CellScreen s;
  s.SetWindow(1, 1, 80, 23);
  s.GotoXY(10, 5);
  EXPECT_EQ(s.WhereX(), 10);
  EXPECT_EQ(s.WhereY(), 5);
  s.GotoXY(1, 24);  // outside the window: refused
  EXPECT_EQ(s.WhereY(), 5);
  s.SetWindow(0, 1, 80, 25);  // impossible: the old window stays
  EXPECT_EQ(s.WindowBottom(), 23);
  s.SetWindow(20, 3, 30, 4);
  EXPECT_EQ(s.CursorColumn(), 20);
  EXPECT_EQ(s.CursorRow(), 3);
  s.GotoXY(2, 2);
  EXPECT_EQ(s.CursorColumn(), 21);
  EXPECT_EQ(s.CursorRow(), 4);
  EXPECT_EQ(s.At(0, 1), ScreenCell{});
  EXPECT_EQ(s.At(81, 1), ScreenCell{});
}

}  // namespace
}  // namespace tovran
