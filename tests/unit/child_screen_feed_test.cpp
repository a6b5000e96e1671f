// A console child's output on the PC text screen: over the whole screen from the cursor,
// scrolling it, in the colours and at the places its ANSI sequences ask for; the door's
// window and colour back afterwards.
#include "host/child_screen_feed.h"

#include <gtest/gtest.h>

#include <string>

namespace tovran {
namespace {

std::string Row(const CellScreen& screen, int row) {
  std::string text = screen.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The door's screen as a caller's run leaves it for a child: a window of rows 1 to 23 just
// cleared, a status bar on rows 24 and 25.
class ChildFeed : public ::testing::Test {
 protected:
  ChildFeed() {
    screen.SetWindow(1, 24, 80, 25);
    screen.SetAttribute(112);
    screen.Write(std::string(79, 'S'));
    screen.GotoXY(1, 2);
    screen.Write(std::string(79, 'T'));
    screen.SetWindow(1, 1, 80, 23);
    screen.SetAttribute(7);
    screen.ClearWindow();
  }
  CellScreen screen;
};

TEST_F(ChildFeed, TextScrollsTheWholeScreenAndTheWindowComesBack) {
  ChildScreenFeed feed(screen);
  std::string out;
  for (int i = 1; i <= 30; ++i) out += "line " + std::to_string(i) + "\r\n";
  feed.Feed(out);
  // 30 lines and the cursor on the next one: the screen scrolled by six, the status bar with
  // it, as on the PC.
  EXPECT_EQ(Row(screen, 1), "line 7");
  EXPECT_EQ(Row(screen, 24), "line 30");
  EXPECT_EQ(Row(screen, 25), "");
  EXPECT_EQ(screen.CursorRow(), 25);
  feed.Finish();
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.Attribute(), 7);
}

TEST_F(ChildFeed, ShortOutputLeavesTheStatusBarAndTheCursorAfterIt) {
  ChildScreenFeed feed(screen);
  feed.Feed("  adding: NEWFILES.TXT (deflated 61%)\r\n");
  feed.Finish();
  EXPECT_EQ(Row(screen, 1), "  adding: NEWFILES.TXT (deflated 61%)");
  EXPECT_EQ(Row(screen, 24), std::string(79, 'S'));
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(ChildFeed, SequencesAndCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string row1;
    int attributeAt1 = 7;  // of column 1, row 1
  };
  const Case cases[] = {
      {"colours", "\x1b[1;31mred\x1b[0m.", "red.", 12},
      {"background and bright", "\x1b[44;93mx", "x", 0x1E},
      {"reverse", "\x1b[7mr", "r", 0x70},
      {"tab stops every eight", "a\tb\tc", "a       b       c"},
      {"erase to the line's end", "abcdef\r\x1b[3C\x1b[K", "abc"},
      {"erase the whole line", "abcdef\x1b[2K", ""},
      {"carriage return overwrites", "50%\r100%", "100%"},
      {"backspace", "ab\bc", "ac"},
      {"cursor placed", "\x1b[1;5Hx\x1b[1;2Hy", " y  x"},
      {"cursor moves", "abc\x1b[2Dz\x1b[Cw", "azcw"},
      {"UTF-8 to code page 437", "\xe2\x94\x80\xc3\xa9", "\xc4\x82"},
      {"not in code page 437", "\xe2\x82\xac", "?"},
      {"code page 437 bytes that are not UTF-8", "\xc4x", "\xc4x"},
      {"private and unknown sequences dropped",
       "\x1b[?25la\x1b[5nb\x1b(Bc\x1b]0;title\x07"
       "d",
       "abcd"},
      {"screen cleared", "junk\x1b[2J\x1b[Hok", "ok"},
      // A clear that follows a clear is skipped only while it would change nothing.
      {"cleared twice, then written and cleared", "\x1b[2J\x1b[2Jjunk\x1b[2J\x1b[2J", ""},
      {"cleared, then cleared in a new colour", "\x1b[2J\x1b[44m\x1b[2J", "", 0x17},
      {"cleared, the colour put back, cleared", "\x1b[44m\x1b[2J\x1b[0m\x1b[2J", "", 7},
      {"cleared, moved, written over a clear", "\x1b[2J\x1b[1;3Hx\x1b[3J\x1b[1;1Hy", "y"},
  };
  for (const Case& c : cases) {
    CellScreen fresh;
    fresh.SetWindow(1, 1, 80, 23);
    fresh.ClearWindow();
    ChildScreenFeed feed(fresh);
    feed.Feed(c.bytes);
    EXPECT_EQ(Row(fresh, 1), c.row1) << c.what;
    EXPECT_EQ(fresh.At(1, 1).attribute, c.attributeAt1) << c.what;
  }
}

TEST_F(ChildFeed, PiecesMayEndInsideASequence) {
  ChildScreenFeed feed(screen);
  const std::string bytes = "\x1b[1;32mgreen \xe2\x94\x80 ok";
  for (char c : bytes) feed.Feed(std::string_view(&c, 1));
  EXPECT_EQ(Row(screen, 1), "green \xc4 ok");
  EXPECT_EQ(screen.At(1, 1).attribute, 10);
  feed.Finish();
  EXPECT_EQ(screen.Attribute(), 7);
}

}  // namespace
}  // namespace tovran
