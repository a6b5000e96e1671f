// Terminal input turned into PC keys: the translation table, and the keyboard reading a pipe
// with the lone-ESC timeout on a hand-moved clock.
#include "host/host_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tovran {
namespace {

// An extended key as the PC gives it: 0, then the scan code.
std::string Ext(int code) {
  return std::string(1, '\0') + static_cast<char>(code);
}

TEST(TranslateKeys, TerminalSequencesToPcKeys) {
  struct Case {
    std::string input;
    bool complete;
    std::string keys;
    std::size_t used;
  };
  const Case cases[] = {
      {"a", false, "a", 1},
      {"\r", false, "\r", 1},      // Enter
      {"\x7f", false, "\b", 1},    // Backspace as most terminals send it
      {"\b", false, "\b", 1},      // and as the rest do
      {"\x03", false, "\x03", 1},  // ^C is a key like any other
      {"\x1a", false, "\x1a", 1},
      {std::string(1, '\0'), false, Ext(3), 1},  // ^@, never a bare 0
      {"\x1b[A", false, Ext(72), 3},             // Up
      {"\x1b[B", false, Ext(80), 3},             // Down
      {"\x1b[D", false, Ext(75), 3},             // Left
      {"\x1b[C", false, Ext(77), 3},             // Right
      {"\x1b[H", false, Ext(71), 3},             // Home
      {"\x1b[F", false, Ext(79), 3},             // End
      {"\x1bOA", false, Ext(72), 3},             // application cursor mode
      {"\x1bOH", false, Ext(71), 3},
      {"\x1bOF", false, Ext(79), 3},
      {"\x1b[1~", false, Ext(71), 4},  // Home
      {"\x1b[7~", false, Ext(71), 4},  // Home (rxvt)
      {"\x1b[2~", false, Ext(82), 4},  // Ins
      {"\x1b[3~", false, Ext(83), 4},  // Del
      {"\x1b[4~", false, Ext(79), 4},  // End
      {"\x1b[8~", false, Ext(79), 4},  // End (rxvt)
      {"\x1b[5~", false, Ext(73), 4},  // PgUp
      {"\x1b[6~", false, Ext(81), 4},  // PgDn
      {"\x1bOP", false, Ext(59), 3},   // F1 to F4
      {"\x1bOQ", false, Ext(60), 3},
      {"\x1bOR", false, Ext(61), 3},
      {"\x1bOS", false, Ext(62), 3},
      {"\x1b[11~", false, Ext(59), 5},  // F1 to F5 as VT220 keys
      {"\x1b[14~", false, Ext(62), 5},
      {"\x1b[15~", false, Ext(63), 5},
      {"\x1b[17~", false, Ext(64), 5},  // F6 to F10
      {"\x1b[18~", false, Ext(65), 5},
      {"\x1b[19~", false, Ext(66), 5},
      {"\x1b[20~", false, Ext(67), 5},
      {"\x1b[21~", false, Ext(68), 5},
      {"\x1b[23~", false, Ext(133), 5},  // F11
      {"\x1b[24~", false, Ext(134), 5},  // F12
      {"\x1b[[A", false, Ext(59), 4},    // the Linux console's F1
      {"\x1b[[E", false, Ext(63), 4},    // and F5
      {"\x1b[Z", false, Ext(15), 3},     // Shift-Tab
      {"\x1b[1;5A", false, Ext(72), 6},  // Ctrl-Up counts as Up
      {"\x1b[1;2P", false, Ext(59), 6},  // Shift-F1 as F1
      {"\x1b[5;5~", false, Ext(73), 6},
      {"\x1b[200~", false, "", 6},       // a paste bracket names no key
      {"\x1b[I", false, "", 3},          // nor does a focus report
      {"\x1b[<0;10;5M", false, "", 10},  // nor a mouse report
      // Incomplete: left for the next read, until no more comes.
      {"\x1b", false, "", 0},
      {"\x1b", true, "\x1b", 1},  // a lone ESC is the Esc key
      {"\x1b[", false, "", 0},
      {"\x1b[1;", false, "", 0},
      {"\x1bO", false, "", 0},
      {"\x1b[", true, "\x1b[", 2},  // Esc, then the "[" typed after it
      {"\x1bO", true, "\x1bO", 2},
      {"\x1b[1", true, "\x1b[1", 3},
      {"ab\x1b", false, "ab", 2},
      {"\x1bx", false, "\x1bx", 2},  // Esc followed by a key
      {"\x1b\x1b[A", false, "\x1b" + Ext(72), 4},
      {"\x1b[\x01", false, "\x1b[\x01", 3},  // not a sequence after all
      {"\x1b[A\x1b[B\r", false, Ext(72) + Ext(80) + "\r", 7},
      // UTF-8 from the SysOp's terminal becomes code page 437.
      {"\xC3\xA9", false, "\x82", 2},      // e acute
      {"\xE2\x94\x8C", false, "\xDA", 3},  // a frame corner
      {"\xC2\xA0", false, "\xFF", 2},
      {"\xE2\x82\xAC", false, "", 3},  // the euro sign has no code
      {"\xC3", false, "", 0},
      {"\xC3", true, "", 1},
      {"\xFF", false, "", 1},  // not UTF-8 at all
      {"\xC3x", false, "x", 2},
  };
  for (const Case& c : cases) {
    std::string keys = "~";  // keys are appended to what is there
    std::size_t used = TranslateKeys(c.input, c.complete, keys);
    std::string shown;
    for (unsigned char ch : c.input) shown += std::to_string(ch) + " ";
    EXPECT_EQ(keys, "~" + c.keys) << shown << (c.complete ? "complete" : "");
    EXPECT_EQ(used, c.used) << shown;
  }
}

class HostKeyboardTest : public ::testing::Test {
 protected:
  HostKeyboardTest() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~HostKeyboardTest() override {
    ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string ReadAll(HostKeyboard& keyboard) {
    std::string keys;
    while (keyboard.KeyPressed()) keys.push_back(static_cast<char>(keyboard.ReadKey()));
    return keys;
  }
  int fds[2] = {-1, -1};
  std::int64_t now = 5000;
};

TEST_F(HostKeyboardTest, KeysAndExtendedKeysInOrder) {
  HostKeyboard keyboard(fds[0], [this] { return now; });
  EXPECT_FALSE(keyboard.KeyPressed());
  Type("m\x1b[Bq\r\x7f");
  EXPECT_EQ(ReadAll(keyboard), "m" + Ext(80) + "q\r\b");

  // A sequence split over two reads is still one key.
  Type("\x1b[");
  EXPECT_FALSE(keyboard.KeyPressed());
  now += 10;
  Type("6~");
  EXPECT_EQ(ReadAll(keyboard), Ext(81));
}

// Set to look at a quiet terminal at most every 2 ms: a key typed in between is seen once
// that time has passed, or at once after an idle wait.
TEST_F(HostKeyboardTest, AQuietTerminalIsLookedAtEveryFewMilliseconds) {
  HostKeyboard keyboard(fds[0], [this] { return now; });
  keyboard.SetQuietLookMs(2);
  EXPECT_FALSE(keyboard.KeyPressed());
  Type("ab");
  EXPECT_FALSE(keyboard.KeyPressed());
  now += 1;
  EXPECT_FALSE(keyboard.KeyPressed());
  now += 1;
  ASSERT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 'a');
  // Keys already read are answered at once.
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 'b');
  EXPECT_FALSE(keyboard.KeyPressed());
  Type("c");
  keyboard.LookAgain();
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 'c');
}

TEST_F(HostKeyboardTest, ALoneEscIsTheEscKeyAfter30Ms) {
  HostKeyboard keyboard(fds[0], [this] { return now; });
  Type("\x1b");
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.MsUntilEscape(), 30);
  now += 29;
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.MsUntilEscape(), 1);
  now += 1;
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 27);
  EXPECT_EQ(keyboard.MsUntilEscape(), -1);
  EXPECT_FALSE(keyboard.KeyPressed());
}

TEST_F(HostKeyboardTest, TheEndOfInputLeavesNoKeyboard) {
  HostKeyboard keyboard(fds[0], [this] { return now; });
  Type("z\x1b");
  ::close(fds[1]);
  fds[1] = -1;
  // What came before the end still counts, the ESC at once.
  EXPECT_EQ(ReadAll(keyboard), "z\x1b");
  EXPECT_EQ(keyboard.Fd(), -1);
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 0);
}

TEST_F(HostKeyboardTest, ReadKeyWaitsForAKey) {
  HostKeyboard keyboard(fds[0], [this] { return now; });
  Type("k");
  EXPECT_EQ(keyboard.ReadKey(), 'k');
  HostKeyboard none;
  EXPECT_FALSE(none.KeyPressed());
  EXPECT_EQ(none.ReadKey(), 0);
  EXPECT_EQ(none.Fd(), -1);
}

}  // namespace
}  // namespace tovran
