// Hot-key input from either side of the call, and the call supervision that runs while the
// door waits: carrier loss on a remote call and the one-minute limit per prompt.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/context.h"

namespace tovran {

void ReadHotKey(Door& door);
void ReadDigitKey(Door& door);
// Hot keys until one of accepted comes; others are ignored silently. The key timer runs on.
void ReadUntilKey(Door& door, std::string_view accepted);
// A prompt's wait: RestartKeyTimer, then ReadUntilKey.
void WaitForKey(Door& door, std::string_view accepted);
void RestartKeyTimer(Door& door);
void CheckCall(Door& door);

// How long the bytes of a caller's cursor or function key may take to follow its ESC: an ESC
// with nothing behind it for this long is the Esc key.
constexpr int kKeySequenceWaitMs = 100;
// The caller's next key from the line, as a code page 437 byte; 0 when none has come yet.
// A cursor or function key (ESC "[" parameters and a final byte, ESC "O" and a byte) is taken
// whole and is no key; an ESC alone becomes Esc once kKeySequenceWaitMs have passed without
// more; DEL is Backspace; on a UTF-8 terminal a character is its code page 437 byte, or no key
// when the PC has none.
std::uint8_t ReadCallerKey(Door& door);
// The caller's next byte as it came (0 when none), for a poll that looks at bytes, not keys.
std::uint8_t ReadCallerByte(Door& door);
// What a poll asks of the caller's line at once, taking nothing: whether ReadCallerByte has a
// byte to give, and the carrier.
struct CallerLineLook {
  bool byteWaiting = false;
  bool carrier = false;
};
inline CallerLineLook LookAtCallerLine(Door& door) {
  const ComLineState line = ComAskLine(door.serial);
  return {door.caller.key.replay != 0 || line.inputWaiting, line.carrier};
}
// Milliseconds until a key whose bytes are still coming is decided; -1 when none is.
int CallerKeyWaitMs(Door& door);
// Drops a key begun, as when the line's input is thrown away.
void ForgetCallerKey(Door& door);

// The clock's time of day in milliseconds, and the milliseconds since such a time (the day
// wraps at midnight), for the short waits on the caller's terminal.
std::int64_t ClockMs(Door& door);
std::int64_t MsSince(Door& door, std::int64_t then);

}  // namespace tovran
