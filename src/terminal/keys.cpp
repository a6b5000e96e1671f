// Hot-key input and call supervision.
#include "terminal/keys.h"

#include "terminal/ending.h"
#include "terminal/output.h"
#include "util/ascii.h"
#include "util/text.h"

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

}  // namespace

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
    s.LastKey = Upper(ComReadChar(door.serial));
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
      door.platform.idle->Wait(kIdleWaitMs);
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

std::uint16_t LineRateFromText(std::string_view rateLine) {
  // BBSes write the rate alone (2400) or with the framing after it (38400 BAUD,N,8,1): the
  // number it begins with is the rate.
  std::size_t first = rateLine.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  std::size_t end = rateLine.find_first_not_of("0123456789", first);
  std::int32_t rate = TextToInt(
      rateLine.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first));
  switch (rate) {
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
      return static_cast<std::uint16_t>(rate);
    default:
      return 0;
  }
}

void OpenCallerLine(Door& door) {
  DoorState& s = door.state;
  if (s.ComPort == 0) return;
  std::uint16_t result = 0;
  ComOpen(door.serial, s.ComPort, result, true);
  if (door.platform.fossil) {
    if (std::string problem = door.platform.fossil->LastProblem(); !problem.empty())
      TellSysOp(door, problem);
  }
  if (std::uint16_t rate = LineRateFromText(s.LineRateText)) ComSetBaud(door.serial, rate);
  ComSetLine(door.serial, 0, 1);
  ClearLine(door);
}

void ClearLine(Door& door) {
  SerialPort& port = door.serial;
  // What the door wrote last (a prompt, say) is the caller's to read. The FOSSIL's purge sends
  // it before it returns; the door's own UART driver's purge would discard up to a ring of it,
  // so the ring is let go first, for a bounded time and while the caller is there to get it.
  constexpr int kDrainWaits = 200;
  constexpr int kDrainWaitMs = 10;
  for (int i = 0; i < kDrainWaits && !ComOutputEmpty(port) && ComCarrier(port); ++i) {
    if (door.platform.process && door.platform.process->StopRequested()) break;
    door.platform.idle->Wait(kDrainWaitMs);
  }
  // A line that never stops sending would keep the buffers from ever being empty: the
  // clearing takes what is there now, in a few rounds, and stops; a request to end the run
  // stops it at once (the next check acts on it).
  constexpr int kClearRounds = 8;
  for (int round = 0; round < kClearRounds; ++round) {
    ComPurgeInput(port);
    ComPurgeOutput(port);
    if (ComInputEmpty(port) && ComOutputEmpty(port)) return;
    if (door.platform.process && door.platform.process->StopRequested()) return;
  }
}

}  // namespace tovran
