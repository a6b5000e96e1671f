// The local screen's renderer: code page 437 glyphs, attribute colours, and the bytes sent for
// a change; the host screen's rate limit, through a pipe; and the console for terminals that
// are not UTF-8 or not large enough: ASCII stand-ins, the locale's character set, the size warning.
#include "host/host_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace tovran {
namespace {

TEST(AttributeSgr, ForegroundBrightBackground) {
  struct Case {
    int attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {7, "\x1b[0;37;40m"},  // light grey on black
      {0, "\x1b[0;30;40m"},
      {1, "\x1b[0;34;40m"},    // the PC's blue is ANSI 4
      {4, "\x1b[0;31;40m"},    // the PC's red is ANSI 1
      {6, "\x1b[0;33;40m"},    // brown
      {8, "\x1b[0;1;30;40m"},  // dark grey: the bright half
      {15, "\x1b[0;1;37;40m"},
      {112, "\x1b[0;30;47m"},    // black on light grey: the empty status bar
      {126, "\x1b[0;1;33;47m"},  // yellow on light grey
      {127, "\x1b[0;1;37;47m"},  // white on light grey
      {0x1E, "\x1b[0;1;33;44m"},
      {0x40, "\x1b[0;30;41m"},
      {0xF1, "\x1b[0;34;47m"},  // the blink bit is not shown
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributeSgr(static_cast<std::uint8_t>(c.attribute)), c.sgr) << c.attribute;
  }
}

// What a renderer sends to paint a fresh screen (every cell a grey-on-black blank) with the
// cursor at the top left.
std::string FirstPaintOfABlankScreen() {
  std::string out = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[0;37;40m";
  for (int row = 1; row <= 25; ++row) {
    if (row > 1) out += "\x1b[" + std::to_string(row) + ";1H";
    out += std::string(80, ' ');
  }
  return out + "\x1b[1;1H\x1b[?25h";
}

TEST(ScreenRenderer, SendsOnlyWhatChanged) {
  CellScreen screen;
  ScreenRenderer renderer;
  std::string out;
  renderer.Render(screen, out);
  EXPECT_EQ(out, FirstPaintOfABlankScreen());

  struct Step {
    const char* name;
    void (*change)(CellScreen&);
    const char* expected;
  };
  const Step steps[] = {
      {"nothing changed", [](CellScreen&) {}, ""},
      {"a frame corner and a line",
       [](CellScreen& s) {
         s.GotoXY(5, 3);
         s.SetAttribute(112);
         s.Write("\xDA\xC4");
       },
       "\x1b[?25l\x1b[3;5H\x1b[0;30;47m\xE2\x94\x8C\xE2\x94\x80\x1b[?25h"},
      {"the cursor alone", [](CellScreen& s) { s.GotoXY(1, 1); }, "\x1b[1;1H"},
      {"a cell put back as it was shown",
       [](CellScreen& s) {
         s.GotoXY(5, 3);
         s.Write("X\b\xDA");
       },
       "\x1b[3;6H"},
      {"two cells apart, then the cursor",
       [](CellScreen& s) {
         s.GotoXY(10, 1);
         s.SetAttribute(126);
         s.Write("A");
         s.GotoXY(80, 24);
         s.SetAttribute(127);
         s.Write("B");  // wraps the cursor to the next line
       },
       "\x1b[?25l\x1b[1;10H\x1b[0;1;33;47mA\x1b[24;80H\x1b[0;1;37;47mB\x1b[25;1H\x1b[?25h"},
      {"same colours need no new SGR",
       [](CellScreen& s) {
         s.GotoXY(20, 2);
         s.Write("CD");
       },
       "\x1b[?25l\x1b[2;20HCD\x1b[?25h"},
  };
  for (const Step& step : steps) {
    step.change(screen);
    out.clear();
    renderer.Render(screen, out);
    EXPECT_EQ(out, step.expected) << step.name;
  }

  // After Invalidate the whole screen is drawn again.
  renderer.Invalidate();
  out.clear();
  renderer.Render(screen, out);
  EXPECT_EQ(out.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("\x1b[0;1;33;47mA"), std::string::npos);

  out.clear();
  renderer.Finish(screen, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[?25h");
}

// A pipe standing in for the terminal, and a clock the test moves by hand.
class HostScreenTest : public ::testing::Test {
 protected:
  HostScreenTest() {
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    // The screen writes in blocking mode; only the test's end reads without waiting.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) & ~O_NONBLOCK);
  }
  ~HostScreenTest() override {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  std::string Drain() {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) got.append(buffer, n);
    return got;
  }
  int fds[2] = {-1, -1};
  std::int64_t now = 1000;
};

TEST_F(HostScreenTest, RepaintsAtMostEvery33MsFromWritesAndAlwaysOnPresent) {
  HostScreen screen(fds[1], [this] { return now; });
  EXPECT_TRUE(screen.Rendering());
  screen.Write("A");  // the first write paints at once
  EXPECT_EQ(Drain().substr(0, 10), "\x1b[?25l\x1b[0m");
  EXPECT_EQ(screen.MsUntilRefresh(), -1);

  now += 10;
  screen.Write("B");
  now += 10;
  screen.Write("C");
  EXPECT_EQ(Drain(), "");
  EXPECT_EQ(screen.MsUntilRefresh(), 13);
  screen.RefreshIfDue();
  EXPECT_EQ(Drain(), "");

  now += 13;  // 33 ms after the last paint
  screen.Write("D");
  EXPECT_EQ(Drain(), "\x1b[?25lBCD\x1b[?25h");

  now += 1;
  screen.Write("E");
  EXPECT_EQ(Drain(), "");
  screen.Present();  // where the door waits, the change is shown at once
  EXPECT_EQ(Drain(), "\x1b[?25lE\x1b[?25h");
  screen.Present();
  EXPECT_EQ(Drain(), "");

  now += 1;
  screen.ClearWindow();
  EXPECT_EQ(screen.MsUntilRefresh(), 32);
  now += 32;
  screen.RefreshIfDue();
  EXPECT_EQ(Drain(), "\x1b[?25l\x1b[1;1H     \x1b[1;1H\x1b[?25h");

  screen.Write("F");
  screen.Finish();
  EXPECT_EQ(Drain(), "\x1b[?25lF\x1b[?25h\x1b[0m\x1b[?25h");
  EXPECT_FALSE(screen.Rendering());
  now += 1000;
  screen.Write("after the end");
  screen.Present();
  EXPECT_EQ(Drain(), "");
  EXPECT_EQ(screen.RowText(1).substr(0, 14), "Fafter the end");
}

// A resize redraws the whole screen on a cleared terminal, with the note the platform gives
// (a warning of a terminal too small) after it; without one nothing is drawn again.
TEST_F(HostScreenTest, AResizeRedrawsEveryCellAndThenTheNote) {
  HostScreen screen(fds[1], [this] { return now; });
  bool resized = false;
  int told = 0;
  std::string note =
      "\x1b"
      "7NOTE\x1b"
      "8";
  screen.WatchResize([&resized] { return std::exchange(resized, false); },
                     [&told, &note] {
                       ++told;
                       return note;
                     });
  screen.Write("AB");
  Drain();
  screen.Present();
  EXPECT_EQ(Drain(), "");
  EXPECT_EQ(screen.MsUntilRefresh(), -1);

  resized = true;
  now += 1;  // within the period: a resize is drawn at once all the same
  EXPECT_EQ(screen.MsUntilRefresh(), 0);
  EXPECT_EQ(told, 1);
  screen.RefreshIfDue();
  const std::string redraw = Drain();
  EXPECT_EQ(redraw.substr(0, 17), "\x1b[?25l\x1b[0m\x1b[H\x1b[2J") << redraw;
  EXPECT_NE(redraw.find("AB"), std::string::npos);
  EXPECT_EQ(redraw.size() - redraw.rfind(note), note.size()) << "the note comes last";

  now += 100;
  screen.Present();
  EXPECT_EQ(Drain(), "");
  EXPECT_EQ(told, 1);
  note.clear();
  resized = true;
  screen.Present();
  const std::string again = Drain();
  EXPECT_EQ(again.substr(0, 17), "\x1b[?25l\x1b[0m\x1b[H\x1b[2J");
  EXPECT_EQ(again.find("NOTE"), std::string::npos);
  EXPECT_EQ(told, 2);
}

TEST_F(HostScreenTest, ThousandsOfCountersWithinOnePeriodPaintNothing) {
  HostScreen screen(fds[1], [this] { return now; });
  screen.Present();
  Drain();
  for (int i = 0; i < 5000; ++i) {
    screen.Write(std::to_string(i % 1000));
    screen.Write("\b\b\b");
  }
  EXPECT_EQ(Drain(), "");
  screen.Present();
  // The last counter stands, the cursor back at its start.
  EXPECT_EQ(Drain(), "\x1b[?25l999\x1b[1;1H\x1b[?25h");
}

TEST(HostScreen, WithoutATerminalItIsTheCellModelAlone) {
  HostScreen screen;
  EXPECT_FALSE(screen.Rendering());
  screen.Write("plain");
  screen.Present();
  screen.Finish();
  EXPECT_EQ(screen.MsUntilRefresh(), -1);
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "plain");
}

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
