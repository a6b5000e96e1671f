// Hot-key input and call supervision.
#include "terminal/keys.h"

#include "terminal/ending.h"
#include "terminal/output.h"
#include "util/ascii.h"
#include "util/cp437.h"
#include "util/utf8.h"

namespace tovran {
namespace {

char Upper(std::uint8_t c) {
  return AsciiUpper(static_cast<char>(c));
}

void EraseOne(Door& door) {
  WriteText(door, "\b");
  WriteText(door, " ");
  WriteText(door, "\b");
}

std::int64_t SinceLastByte(Door& door) {
  return MsSince(door, door.caller.key.lastByteMs);
}

// A whole UTF-8 character's code page 437 key; 0 when the PC has no such character or the
// bytes are an overlong form or a surrogate.
std::uint8_t Utf8Key(const CallerKeyState& k) {
  if (!Utf8IsCharacter(k.codePoint, k.utf8Length)) return 0;
  const int ch = Cp437FromUnicode(k.codePoint);
  return ch > 0 ? static_cast<std::uint8_t>(ch) : 0;
}

// A byte that begins no longer key, as the door takes it: DEL is the Backspace of many
// terminals. 0 for a byte that is no key (a stray byte of a broken UTF-8 character).
std::uint8_t PlainKey(Door& door, std::uint8_t b) {
  if (b == 0x7F) return kBackspace;
  if (b >= 0x80 && door.caller.utf8) return 0;
  return b;
}

// Takes one more byte into the key begun; true when b was taken, false when it belongs to no
// key of the kind begun and is to be read afresh.
bool TakeIntoKey(Door& door, std::uint8_t b, std::uint8_t& key) {
  CallerKeyState& k = door.caller.key;
  using Stage = CallerKeyState::Stage;
  switch (k.stage) {
    case Stage::kNone:
      return false;
    case Stage::kEsc:
      if (b == '[') {
        k.stage = Stage::kCsi;
        return true;
      }
      if (b == 'O') {
        k.stage = Stage::kSs3;
        return true;
      }
      // A lone Esc, with another key right behind it.
      k.stage = Stage::kNone;
      key = static_cast<std::uint8_t>(kEsc);
      return false;
    case Stage::kCsi:
      // Parameter and intermediate bytes, then the final byte that ends the key.
      if (b >= 0x40 && b <= 0x7E) {
        k.stage = Stage::kNone;
        return true;
      }
      if (b >= 0x20 && b <= 0x3F) return true;
      k.stage = Stage::kNone;
      return false;
    case Stage::kSs3:
      k.stage = Stage::kNone;
      return b >= 0x20 && b <= 0x7E;
    case Stage::kUtf8:
      if (!IsUtf8Continuation(b)) {
        k.stage = Stage::kNone;
        return false;
      }
      k.codePoint = Utf8Continue(k.codePoint, b);
      if (--k.utf8Left == 0) {
        k.stage = Stage::kNone;
        key = Utf8Key(k);
      }
      return true;
  }
  return false;
}

// Begins a key with b when b can begin a longer one; false otherwise.
bool BeginKey(Door& door, std::uint8_t b) {
  CallerKeyState& k = door.caller.key;
  if (b == static_cast<std::uint8_t>(kEsc)) {
    k.stage = CallerKeyState::Stage::kEsc;
    return true;
  }
  if (b >= 0x80 && door.caller.utf8) {
    const std::uint8_t length = Utf8Length(b);
    if (length == 0) return false;
    k.stage = CallerKeyState::Stage::kUtf8;
    k.utf8Length = length;
    k.utf8Left = static_cast<std::uint8_t>(length - 1);
    k.codePoint = Utf8LeadBits(b, length);
    return true;
  }
  return false;
}

}  // namespace

std::int64_t ClockMs(Door& door) {
  const TimeOfDay t = door.platform.clock->Time();
  return ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10LL;
}

std::int64_t MsSince(Door& door, std::int64_t then) {
  constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
  return ((ClockMs(door) - then) % kDayMs + kDayMs) % kDayMs;
}

std::uint8_t ReadCallerByte(Door& door) {
  CallerKeyState& k = door.caller.key;
  if (k.replay != 0) {
    const std::uint8_t b = k.replay;
    k.replay = 0;
    return b;
  }
  return ComReadChar(door.serial);
}

std::uint8_t ReadCallerKey(Door& door) {
  CallerKeyState& k = door.caller.key;
  // A line that never stops sending the inside of a sequence still lets the caller's loop
  // look at the call between its bytes.
  constexpr int kBytesPerLook = 64;
  for (int looked = 0; looked < kBytesPerLook; ++looked) {
    const std::uint8_t b = ReadCallerByte(door);
    if (b == 0) {
      if (k.stage == CallerKeyState::Stage::kNone) return 0;
      if (SinceLastByte(door) < kKeySequenceWaitMs) return 0;
      // Nothing more came: an ESC alone is the Esc key; the rest of a key cut short is none.
      const bool esc = k.stage == CallerKeyState::Stage::kEsc;
      k.stage = CallerKeyState::Stage::kNone;
      return esc ? static_cast<std::uint8_t>(kEsc) : 0;
    }
    if (k.stage != CallerKeyState::Stage::kNone) {
      std::uint8_t key = 0;
      if (TakeIntoKey(door, b, key)) {
        if (k.stage != CallerKeyState::Stage::kNone) k.lastByteMs = ClockMs(door);
      } else {
        k.replay = b;  // it begins something new and is read again
      }
      if (key != 0) return key;
      continue;
    }
    if (BeginKey(door, b)) {
      k.lastByteMs = ClockMs(door);
      continue;
    }
    if (const std::uint8_t key = PlainKey(door, b)) return key;
  }
  return 0;
}

int CallerKeyWaitMs(Door& door) {
  if (door.caller.key.stage == CallerKeyState::Stage::kNone) return -1;
  const std::int64_t left = kKeySequenceWaitMs - SinceLastByte(door);
  return left > 0 ? static_cast<int>(left) : 0;
}

void ForgetCallerKey(Door& door) {
  door.caller.key = CallerKeyState{};
}

void RestartKeyTimer(Door& door) {
  door.state.KeyTimerStarted = false;
}

void CheckCall(Door& door) {
  DoorState& s = door.state;
  TimeOfDay now = door.platform.clock->Time();
  if (!s.KeyTimerStarted) {
    s.KeyTimerMinute = static_cast<std::uint16_t>(now.minute);
    s.KeyTimerSecond = static_cast<std::uint16_t>(now.second);
    s.KeyTimerStarted = true;
  }
  if (door.platform.process && door.platform.process->StopRequested())
    CloseDown(door, "stopped by a signal");
  if (s.Remote && !ComCarrier(door.serial)) CloseDown(door, "carrier lost");
  int minute = now.minute;
  int second = now.second;
  if (s.KeyTimerMinute < 59 && minute > s.KeyTimerMinute && second == s.KeyTimerSecond)
    CloseDown(door, "no key for a minute");
  if (s.KeyTimerMinute == 59 && minute == 0 && second == s.KeyTimerSecond)
    CloseDown(door, "no key for a minute");
}

void ReadHotKey(Door& door) {
  DoorState& s = door.state;
  Keyboard& keyboard = *door.platform.keyboard;
  ComSendGathered(door.serial);
  for (;;) {
    s.LastKey = ' ';
    CheckCall(door);
    s.LastKey = Upper(ReadCallerKey(door));
    bool gotLocal = false;
    if (keyboard.KeyPressed()) {
      s.LastKey = Upper(keyboard.ReadKey());
      gotLocal = true;
    }
    if (s.TypingDate && s.LastKey == 8 && door.platform.screen->WhereX() > 58) {
      s.BackedUp = true;
      EraseOne(door);
      if (!s.TypedDate.empty() && s.TypedDate.back() == '/') {
        s.TypedDate.DropLast();
        EraseOne(door);
      }
    }
    if (s.LastKey != 0) break;
    if (!gotLocal) {
      // Everything the caller is to read before he answers is on its way.
      ComSendGathered(door.serial);
      door.platform.screen->Present();
      // A caller's key whose bytes are still coming is waited for no longer than its time.
      const int keyWait = CallerKeyWaitMs(door);
      door.platform.idle->Wait(keyWait >= 0 && keyWait < kIdleWaitMs ? keyWait : kIdleWaitMs);
    }
  }
  s.KeyValue =
      (s.LastKey >= '0' && s.LastKey <= '9') ? static_cast<std::uint8_t>(s.LastKey - '0') : 0;
}

void ReadUntilKey(Door& door, std::string_view accepted) {
  do {
    ReadHotKey(door);
  } while (accepted.find(door.state.LastKey) == std::string_view::npos);
}

void WaitForKey(Door& door, std::string_view accepted) {
  RestartKeyTimer(door);
  ReadUntilKey(door, accepted);
}

void ReadDigitKey(Door& door) {
  DoorState& s = door.state;
  do {
    ReadHotKey(door);
  } while (!(s.LastKey == '0' || (s.KeyValue >= 1 && s.KeyValue <= 9) || s.BackedUp));
}

}  // namespace tovran
