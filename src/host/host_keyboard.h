// The SysOp's keyboard on the host: the terminal in raw mode, and its escape sequences turned
// into the keys a PC keyboard gives.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace tovran {

// Translates terminal input into PC keys, appended to keys: a plain key as its code page 437
// code, an extended key (cursor and function keys) as 0 and then its scan code. Returns how
// many bytes of input were used. Bytes that may still begin a longer sequence are left unused
// unless complete is set (no more input came in time); then a lone ESC is the Esc key and the
// bytes of a broken sequence count as the keys they are.
std::size_t TranslateKeys(std::string_view input, bool complete, std::string& keys);

// Puts a terminal in raw mode: no echo, no line editing, no signals from ^C, ^Z or ^\, no
// flow control and no CR to LF translation, so every key the SysOp presses reaches the door.
// The modes found are put back by LeaveRawMode, at exit, and before a fatal signal
// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) takes its course. screenFd, when not -1, also
// gets its colours reset and its cursor shown on those abnormal ends. One terminal at a time;
// false when fd is not a terminal.
bool EnterRawMode(int fd, int screenFd);
// Puts the modes found by EnterRawMode back; does nothing when they are back already.
void LeaveRawMode();

// The host's Keyboard: keys read from a descriptor (-1: no keyboard).
class HostKeyboard : public Keyboard {
 public:
  using NowFn = std::function<std::int64_t()>;
  // How long an ESC waits for the rest of a sequence before it counts as the Esc key.
  static constexpr std::int64_t kEscapeMs = 30;

  explicit HostKeyboard(int fd = -1, NowFn now = nullptr);
  bool KeyPressed() override;
  bool CanHaveKeys() override { return fd_ >= 0 || !keys_.empty() || !pending_.empty(); }
  // The next key; with none waiting it waits for one (0 when there is no keyboard).
  std::uint8_t ReadKey() override;
  // The descriptor to watch for input, -1 when there is none (or the terminal has gone).
  int Fd() const { return fd_; }
  // Milliseconds until a waiting ESC counts as the Esc key, -1 when none is waiting for it.
  int MsUntilEscape();
  // With a value above 0, KeyPressed looks at a terminal that had nothing at most this often
  // and answers from the last look in between (a scan asks between each of its steps).
  // LookAgain makes the next call look, as after an idle wait that the terminal may have ended.
  void SetQuietLookMs(std::int64_t ms) { quietLookMs_ = ms; }
  void LookAgain() { lookedAtMs_ = kNeverLooked; }

 private:
  void Fill();
  void Translate();

  int fd_;
  NowFn now_;
  std::string pending_;  // bytes read that may begin a longer sequence
  std::int64_t pendingSinceMs_ = 0;
  static constexpr std::int64_t kNeverLooked = INT64_MIN;
  std::int64_t quietLookMs_ = 0;
  std::int64_t lookedAtMs_ = kNeverLooked;  // the last look that found nothing
  std::string keys_;                        // translated keys, oldest first
  std::size_t next_ = 0;
};

}  // namespace tovran
