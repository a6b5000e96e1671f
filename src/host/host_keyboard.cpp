// The SysOp's terminal as the PC keyboard: raw mode with its restore hooks, and the key
// translation.
#include "host/host_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host/host_clock.h"
#include "host/host_screen.h"
#include "host/host_signals.h"
#include "util/ascii.h"
#include "util/utf8.h"

namespace tovran {
namespace {

// PC scan codes of the extended keys.
constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
                       kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kF6 = 64, kF11 = 133,
                       kF12 = 134, kShiftTab = 15, kCtrlAt = 3;

constexpr std::size_t kLongestSequence = 16;

void Extended(std::string& keys, std::uint8_t code) {
  keys.push_back('\0');
  keys.push_back(static_cast<char>(code));
}

// The key of a sequence ending in a letter: ESC [ A, ESC O A, ESC [ 1 ; 5 A (the modifier is
// not told apart: Ctrl-Up is Up). 0 for a letter that names no key.
std::uint8_t LetterKey(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF1 + 1;
    case 'R':
      return kF1 + 2;
    case 'S':
      return kF1 + 3;
    default:
      return 0;
  }
}

// The key of ESC [ n ~ (the VT220 keys, as xterm, rxvt and the Linux console send them).
std::uint8_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<std::uint8_t>(kF1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<std::uint8_t>(kF6 + n - 17);
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return 0;
  }
}

std::size_t TranslateCsi(std::string_view in, bool complete, std::string& keys) {
  // in starts with ESC [.
  std::size_t j = 2;
  if (j < in.size() && in[j] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (in.size() < 4) {
      if (!complete) return 0;
      keys.push_back(kEsc);
      return 1;
    }
    if (in[3] >= 'A' && in[3] <= 'E') Extended(keys, static_cast<std::uint8_t>(kF1 + in[3] - 'A'));
    return 4;
  }
  bool plainParameters = true;  // only digits and ';', no private markers
  int first = 0;
  bool inFirst = true;
  while (j < in.size() && in[j] >= 0x30 && in[j] <= 0x3F) {
    char c = in[j];
    if (c == ';') {
      inFirst = false;
    } else if (c >= '0' && c <= '9') {
      if (inFirst && first < 1000) first = first * 10 + (c - '0');
    } else {
      plainParameters = false;
    }
    ++j;
  }
  while (j < in.size() && in[j] >= 0x20 && in[j] <= 0x2F) {
    plainParameters = false;
    ++j;
  }
  if (j > kLongestSequence) {
    keys.push_back(kEsc);
    return 1;
  }
  if (j == in.size()) {
    if (!complete) return 0;
    keys.push_back(kEsc);
    return 1;
  }
  char final = in[j];
  if (final < 0x40 || final > 0x7E) {
    // Not a sequence at all: the ESC was the Esc key and what follows was typed.
    keys.push_back(kEsc);
    return 1;
  }
  std::uint8_t code = 0;
  if (plainParameters) {
    if (final == '~') {
      code = TildeKey(first);
    } else if (final == 'Z') {
      code = kShiftTab;
    } else {
      code = LetterKey(final);
    }
  }
  // A sequence that names no key (a paste bracket, a focus report) is dropped.
  if (code) Extended(keys, code);
  return j + 1;
}

std::size_t TranslateSs3(std::string_view in, bool complete, std::string& keys) {
  // in starts with ESC O.
  if (in.size() < 3) {
    if (!complete) return 0;
    keys.push_back(kEsc);
    return 1;
  }
  char final = in[2];
  if (final < 0x40 || final > 0x7E) {
    keys.push_back(kEsc);
    return 1;
  }
  if (std::uint8_t code = LetterKey(final)) Extended(keys, code);
  return 3;
}

std::size_t TranslateUtf8(std::string_view in, bool complete, std::string& keys) {
  auto lead = static_cast<std::uint8_t>(in[0]);
  std::size_t length = Utf8Length(lead);
  if (length == 0) return 1;  // not UTF-8: dropped
  char32_t cp = Utf8LeadBits(lead, length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= in.size()) return complete ? k : 0;
    auto b = static_cast<std::uint8_t>(in[k]);
    if (!IsUtf8Continuation(b)) return k;  // broken: the bytes so far are dropped
    cp = Utf8Continue(cp, b);
  }
  if (int ch = Cp437FromUnicode(cp); ch >= 0) keys.push_back(static_cast<char>(ch));
  return length;
}

std::size_t TranslateOne(std::string_view in, bool complete, std::string& keys) {
  auto b = static_cast<std::uint8_t>(in[0]);
  if (b == kEsc) {
    if (in.size() == 1) {
      if (!complete) return 0;
      keys.push_back(kEsc);
      return 1;
    }
    if (in[1] == '[') return TranslateCsi(in, complete, keys);
    if (in[1] == 'O') return TranslateSs3(in, complete, keys);
    keys.push_back(kEsc);
    return 1;
  }
  if (b == 0x7F || b == 0x08) {
    keys.push_back(0x08);
  } else if (b == 0) {
    Extended(keys, kCtrlAt);  // a plain 0 would announce an extended key
  } else if (b < 0x80) {
    keys.push_back(static_cast<char>(b));
  } else {
    return TranslateUtf8(in, complete, keys);
  }
  return 1;
}

// The one terminal in raw mode, kept where the exit and signal hooks can reach it.
struct RawTerminal {
  volatile std::sig_atomic_t active = 0;
  int fd = -1;
  int screenFd = -1;
  termios found{};
  bool atExitInstalled = false;
};
RawTerminal rawTerminal;

// Only async-signal-safe calls: it also runs inside a signal handler.
void PutTerminalBack() {
  if (!rawTerminal.active) return;
  rawTerminal.active = 0;
  ::tcsetattr(rawTerminal.fd, TCSANOW, &rawTerminal.found);
  if (rawTerminal.screenFd >= 0) {
    static const char kPlain[] = "\x1b[0m\x1b[?25h\r\n";
    ssize_t ignored = ::write(rawTerminal.screenFd, kPlain, sizeof kPlain - 1);
    (void)ignored;
  }
}

void OnExit() {
  PutTerminalBack();
}

}  // namespace

std::size_t TranslateKeys(std::string_view input, bool complete, std::string& keys) {
  std::size_t used = 0;
  while (used < input.size()) {
    std::size_t n = TranslateOne(input.substr(used), complete, keys);
    if (n == 0) break;
    used += n;
  }
  return used;
}

bool EnterRawMode(int fd, int screenFd) {
  LeaveRawMode();
  termios found{};
  if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &found) != 0) return false;
  termios raw = found;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  rawTerminal.fd = fd;
  rawTerminal.screenFd = screenFd;
  rawTerminal.found = found;
  if (!rawTerminal.atExitInstalled) {
    std::atexit(OnExit);
    rawTerminal.atExitInstalled = true;
  }
  // A signal that ends the door finds the terminal put back first.
  RunOnFatalSignal(PutTerminalBack);
  rawTerminal.active = 1;
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    rawTerminal.active = 0;
    return false;
  }
  return true;
}

void LeaveRawMode() {
  if (!rawTerminal.active) return;
  rawTerminal.active = 0;
  ::tcsetattr(rawTerminal.fd, TCSADRAIN, &rawTerminal.found);
}

HostKeyboard::HostKeyboard(int fd, NowFn now) : fd_(fd), now_(now ? std::move(now) : SteadyMs) {}

void HostKeyboard::Fill() {
  while (fd_ >= 0) {
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (p.revents & POLLNVAL) {
      fd_ = -1;
      break;
    }
    char buffer[256];
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<std::size_t>(n));
      pendingSinceMs_ = now_();
      if (static_cast<std::size_t>(n) < sizeof buffer) break;
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      break;
    } else {
      // End of input: the terminal has hung up or the descriptor was closed on the far side.
      fd_ = -1;
    }
  }
  Translate();
}

void HostKeyboard::Translate() {
  if (pending_.empty()) return;
  bool complete = fd_ < 0 || now_() - pendingSinceMs_ >= kEscapeMs;
  pending_.erase(0, TranslateKeys(pending_, complete, keys_));
}

bool HostKeyboard::KeyPressed() {
  if (!keys_.empty()) return true;
  // No terminal, or one that has gone: nothing can come.
  if (fd_ < 0 && pending_.empty()) return false;
  if (quietLookMs_ > 0 && pending_.empty() && lookedAtMs_ != kNeverLooked &&
      now_() - lookedAtMs_ < quietLookMs_) {
    return false;
  }
  Fill();
  if (keys_.empty() && pending_.empty()) lookedAtMs_ = now_();
  return !keys_.empty();
}

std::uint8_t HostKeyboard::ReadKey() {
  while (keys_.empty()) {
    Fill();
    if (!keys_.empty()) break;
    if (fd_ < 0) return 0;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, MsUntilEscape());
  }
  auto key = static_cast<std::uint8_t>(keys_.front());
  keys_.erase(0, 1);
  return key;
}

int HostKeyboard::MsUntilEscape() {
  if (pending_.empty()) return -1;
  std::int64_t left = pendingSinceMs_ + kEscapeMs - now_();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace tovran
