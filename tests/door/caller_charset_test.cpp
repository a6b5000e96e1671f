// The caller's character set: the setting, the door's code page 437 text as UTF-8 on the line
// (the local screen keeping its code page), and the question to the caller's terminal.
#include "terminal/caller_charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/listing_fixture.h"
#include "door_texts.h"
#include "host/settings.h"
#include "platform/call_log.h"
#include "support/door_run.h"
#include "terminal/output.h"

namespace tovran::testing {
namespace {

// Each glyph the door draws for the caller (the scan's frame) and a sample of the rest of the
// upper half that the BBS's texts can carry, as their UTF-8 bytes, written out from the
// Unicode mapping of code page 437.
TEST(CallerCharset, TheUtf8BytesOfTheGlyphs) {
  const struct {
    std::uint8_t ch;
    const char* utf8;
  } kGlyphs[] = {
      {0xDA, "\xE2\x94\x8C"},  // U+250C, the frame's top left corner
      {0xBF, "\xE2\x94\x90"},  // U+2510, its top right corners
      {0xC4, "\xE2\x94\x80"},  // U+2500, its horizontal line
      {0xB3, "\xE2\x94\x82"},  // U+2502, its vertical line
      {0x80, "\xC3\x87"},      // U+00C7 C cedilla
      {0x81, "\xC3\xBC"},      // U+00FC u umlaut
      {0x82, "\xC3\xA9"},      // U+00E9 e acute
      {0x9C, "\xC2\xA3"},      // U+00A3 pound sign
      {0x9E, "\xE2\x82\xA7"},  // U+20A7 peseta sign
      {0xB0, "\xE2\x96\x91"},  // U+2591 light shade
      {0xC9, "\xE2\x95\x94"},  // U+2554 double down and right
      {0xCD, "\xE2\x95\x90"},  // U+2550 double horizontal
      {0xDB, "\xE2\x96\x88"},  // U+2588 full block
      {0xE1, "\xC3\x9F"},      // U+00DF sharp s
      {0xE3, "\xCF\x80"},      // U+03C0 pi
      {0xF8, "\xC2\xB0"},      // U+00B0 degree sign
      {0xFE, "\xE2\x96\xA0"},  // U+25A0 black square
      {0xFF, "\xC2\xA0"},      // U+00A0 no-break space
  };
  for (const auto& g : kGlyphs) {
    DoorOnFake d;
    d.OpenLine();
    d.door.caller.utf8 = true;
    const std::string text(1, static_cast<char>(g.ch));
    WriteText(d.door, text);
    EXPECT_EQ(d.Sent(), g.utf8) << int(g.ch);
    // The local screen keeps the code page's character.
    EXPECT_EQ(d.screen.At(1, 1).ch, g.ch) << int(g.ch);
  }
}

// ASCII goes as it is, control codes and ANSI sequences with it; a line's end stays CR LF
// after the glyphs; code page 437, the default, sends every byte as it is.
TEST(CallerCharset, AsciiAndTheDefaultPassUnchanged) {
  std::string ascii;
  for (int ch = 1; ch < 0x80; ++ch) ascii.push_back(static_cast<char>(ch));
  std::string all;
  for (int ch = 1; ch < 0x100; ++ch) all.push_back(static_cast<char>(ch));

  DoorOnFake utf8;
  utf8.OpenLine();
  utf8.door.caller.utf8 = true;
  WriteText(utf8.door, ascii);
  WriteText(utf8.door, "\x1b[0;36m");
  WriteLine(utf8.door, "\xB3 ok \xB3");
  EXPECT_EQ(utf8.Sent(), ascii + "\x1b[0;36m" + "\xE2\x94\x82 ok \xE2\x94\x82\r\n");

  DoorOnFake cp437;
  cp437.OpenLine();
  WriteText(cp437.door, all.substr(0, 128));
  WriteText(cp437.door, all.substr(128));
  EXPECT_EQ(cp437.Sent(), all);
}

// The longest text the door writes at once, all of it glyphs, reaches the caller whole.
TEST(CallerCharset, ALongTextOfGlyphs) {
  DoorOnFake d;
  d.OpenLine();
  d.door.caller.utf8 = true;
  WriteLine(d.door, std::string(255, '\xC4'));
  std::string expected;
  for (int i = 0; i < 255; ++i) expected += "\xE2\x94\x80";
  EXPECT_EQ(d.Sent(), expected + "\r\n");
}

// Every byte from 80h up is part of a whole UTF-8 character.
bool WellFormedUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                                                             : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<std::uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

FixtureArea CafeArea() {
  FixtureArea area{"Caf\x82 Files", "CAFE"};
  area.files = std::vector<FixtureFile>{{"ONE.ZIP", "One", 1, 8}};
  area.scanFlags = std::string("\x01", 1);
  return area;
}

// A whole call with TOVRAN_CHARSET=utf8: the scan's frame and the area's name in UTF-8, the
// local screen in code page 437.
TEST(CallerCharset, AUtf8CallerGetsTheFrameAndTheBbsTextsInUtf8) {
  DoorRun run;
  run.fixture.bbs.areas = {CafeArea()};
  run.fake.exec.archivers = {"zip"};
  run.fake.Services().callerCharset = {CallerCharset::kUtf8};
  run.CallerTypes("MAA", 2000);
  EXPECT_EQ(run.Run(), 0);
  const std::string corner = "\xE2\x94\x8C", right = "\xE2\x94\x90", bar = "\xE2\x94\x82";
  std::string line;
  for (int i = 0; i < 23; ++i) line += "\xE2\x94\x80";
  const std::string frame = kSlot4 + corner + kSlot5 + " Files in Listing " + kSlot4 + right + " " +
                            corner + line + kSlot5 + " Scanning " + kSlot4 + line + right + "\r\n" +
                            bar + std::string(18, ' ') + bar + " " + bar + std::string(56, ' ') +
                            bar + "\r\n";
  const std::string& sent = run.Sent();
  EXPECT_NE(sent.find(frame), std::string::npos);
  EXPECT_NE(sent.find("Caf\xC3\xA9 Files - "), std::string::npos);
  EXPECT_TRUE(WellFormedUtf8(sent)) << "nothing of the upper half went out as a single byte";
  bool shown = false;
  for (const CellScreen& screen : run.screen.presented) {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (screen.RowText(row).find("\xDA Files in Listing \xBF") != std::string::npos) shown = true;
    }
  }
  EXPECT_TRUE(shown) << "the local screen shows the frame in code page 437";
}

// A setting that names no character set is told to the SysOp; the caller gets today's bytes.
TEST(CallerCharset, AnInvalidSettingIsToldAndTheCallerGetsCodePage437) {
  DoorRun run;
  run.fixture.bbs.areas = {CafeArea()};
  run.fake.exec.archivers = {"zip"};
  run.fake.Services().callerCharset = ReadSettings({"TOVRAN_CHARSET=latin1"}).callerCharset;
  run.CallerTypes("MAA", 2000);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.screen.CountWrites(
                "TOVRAN_CHARSET=latin1 is not cp437, utf8 or auto; the caller gets code page 437"),
            1);
  const std::string& sent = run.Sent();
  EXPECT_EQ(sent.rfind(ClearingLineFeeds(), 0), 0u) << "nothing is asked of the terminal";
  EXPECT_NE(sent.find(kSlot4 + "\xDA" + kSlot5 + " Files in Listing "), std::string::npos);
  EXPECT_NE(sent.find("Caf\x82 Files - "), std::string::npos);
}

// A caller's terminal at the end of the fake line: it answers ESC [ 6 n with where its cursor
// stands (row 5), moving one column per character (UTF-8 decoded, or each byte a character),
// after replyDelayMs; it answers the first `answers` questions only.
class TerminalFossil : public FakeFossil {
 public:
  TerminalFossil(ManualClock& clock, bool decodesUtf8, int answers, std::int64_t replyDelayMs)
      : FakeFossil(clock),
        clock_(clock),
        utf8_(decodesUtf8),
        answers_(answers),
        delayMs_(replyDelayMs) {}

  void Send(std::uint8_t port, std::uint8_t byte) override {
    FakeFossil::Send(port, byte);
    Show(byte);
  }
  std::size_t WriteBlock(std::uint8_t port, const std::uint8_t* bytes, std::size_t count) override {
    std::size_t n = FakeFossil::WriteBlock(port, bytes, count);
    for (std::size_t i = 0; i < count; ++i) Show(bytes[i]);
    return n;
  }

  std::string before;  // bytes typed ahead of each answer
  int asked = 0;       // the questions received
  std::int64_t firstLineFeedMs = -1;
  int column = 1;

 private:
  void Show(std::uint8_t b) {
    if (!sequence_.empty() || b == 0x1B) {
      sequence_.push_back(static_cast<char>(b));
      if (sequence_.size() > 2 && b >= 0x40 && b <= 0x7E) {
        if (sequence_ == "\x1b[6n") Answer();
        sequence_.clear();
      }
      return;
    }
    if (b == '\n' && firstLineFeedMs < 0) firstLineFeedMs = clock_.nowMs;
    if (b == '\r') {
      column = 1;
    } else if (b == '\b') {
      if (column > 1) --column;
    } else if (b >= 0x20 && !(utf8_ && b >= 0x80 && b < 0xC0)) {
      ++column;
    }
  }
  void Answer() {
    ++asked;
    if (asked > answers_) return;
    CallerTypes(before + "\x1b[5;" + std::to_string(column) + "R", delayMs_);
  }
  ManualClock& clock_;
  bool utf8_;
  int answers_;
  std::int64_t delayMs_;
  std::string sequence_;
};

// auto: the terminal is asked once, at the start of the call, before anything else is sent;
// one that moves one column for the two bytes of e acute decodes UTF-8. No answer within a
// second is code page 437.
TEST(CallerCharset, AutoAsksTheCallersTerminal) {
  struct Case {
    const char* name;
    bool decodesUtf8;
    int answers;
    std::int64_t replyDelayMs;
    std::string typedAhead;
    bool utf8;
    int asked;                     // questions the door sent
    std::int64_t questionsTakeMs;  // from the start to the first line feed
  };
  const Case cases[] = {
      {"a UTF-8 terminal", true, 2, 30, "", true, 2, 60},
      {"a code page 437 terminal", false, 2, 30, "", false, 2, 60},
      {"an answer late by a moment", true, 2, 990, "", true, 2, 1980},
      {"keys typed ahead of the answer", true, 2, 30, "x\x1b[", true, 2, 60},
      {"a silent terminal", true, 0, 30, "", false, 1, 1000},
      {"only the first question answered", true, 1, 30, "", false, 2, 1030},
      // Its answer then comes at the first menu, as a sequence that is no key.
      {"an answer later than a second", true, 2, 1500, "", false, 1, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    TerminalFossil terminal(run.fake.clock, c.decodesUtf8, c.answers, c.replyDelayMs);
    terminal.before = c.typedAhead;
    run.fake.Services().fossil = &terminal;
    FakeIdle idle(run.fake.clock, run.fake.keyboard, terminal);
    run.fake.Services().idle = &idle;
    run.fake.Services().callerCharset = {CallerCharset::kAuto};
    struct Lines : CallLog {
      void Write(std::string_view event) override { lines.emplace_back(event); }
      std::vector<std::string> lines;
    } log;
    run.fake.Services().log = &log;
    const std::int64_t start = run.fake.clock.nowMs;
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.door().caller.utf8, c.utf8);
    const std::string& sent = terminal.sent;
    const std::string questions = c.asked == 1 ? "\r\x1b[6n" : "\r\x1b[6n\xC3\xA9\x1b[6n";
    EXPECT_EQ(sent.rfind(questions + "\r    \r" + ClearingLineFeeds() + kSlot1, 0), 0u);
    EXPECT_EQ(terminal.asked, c.asked) << "asked once per run";
    EXPECT_EQ(terminal.firstLineFeedMs - start, c.questionsTakeMs);
    EXPECT_EQ(sent.find(Echo("Quit")), std::string::npos);
    const std::string said = c.utf8 ? "the caller's terminal decodes UTF-8"
                                    : "the caller's terminal is taken as code page 437";
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), said), 1);
  }
}

// A line that never stops sending, the answer never among its bytes, is given its second
// like a silent one: the bytes coming do not hold the question open.
TEST(CallerCharset, AutoGivesAFloodingLineItsSecondOnly) {
  class FloodingTerminal : public TerminalFossil {
   public:
    FloodingTerminal(ManualClock& clock, std::int64_t untilMs)
        : TerminalFossil(clock, true, 0, 0), clock_(clock), untilMs_(untilMs) {}
    std::uint16_t Status(std::uint8_t port) override {
      return TerminalFossil::Status(port) | (Flooding() ? kFossilInputReady : 0);
    }
    std::uint16_t Peek(std::uint8_t port) override {
      return Flooding() ? 'x' : TerminalFossil::Peek(port);
    }
    std::uint8_t Receive(std::uint8_t port) override {
      if (!Flooding()) return TerminalFossil::Receive(port);
      ++clock_.nowMs;  // a byte a millisecond, always one waiting
      return 'x';
    }

   private:
    bool Flooding() const {
      return clock_.nowMs < untilMs_ && sent.find("\x1b[6n") != std::string::npos;
    }
    ManualClock& clock_;
    std::int64_t untilMs_;
  };
  DoorRun run;
  const std::int64_t start = run.fake.clock.nowMs;
  FloodingTerminal terminal(run.fake.clock, start + 5000);
  run.fake.Services().fossil = &terminal;
  FakeIdle idle(run.fake.clock, run.fake.keyboard, terminal);
  run.fake.Services().idle = &idle;
  run.fake.Services().callerCharset = {CallerCharset::kAuto};
  EXPECT_EQ(run.Run(), 0);
  EXPECT_FALSE(run.door().caller.utf8);
  EXPECT_EQ(terminal.asked, 1);
  EXPECT_GE(terminal.firstLineFeedMs - start, 1000);
  EXPECT_LE(terminal.firstLineFeedMs - start, 1001);
}

// A call without a caller on the line asks nothing.
TEST(CallerCharset, AutoOnALocalCallAsksNothing) {
  DoorRun run;
  run.fixture.drop.portLine = "LOCAL";
  run.fake.Services().callerCharset = {CallerCharset::kAuto};
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(run.Sent().empty());
  EXPECT_FALSE(run.door().caller.utf8);
}

}  // namespace
}  // namespace tovran::testing
