// Opening the caller's line at the drop file's port and rate, and clearing what is in its
// buffers.
#include "terminal/caller_line.h"

#include "terminal/ending.h"
#include "terminal/keys.h"
#include "terminal/output.h"

namespace tovran {

void OpenCallerLine(Door& door) {
  DoorState& s = door.state;
  if (s.ComPort == 0) return;
  std::uint16_t result = 0;
  ComOpen(door.serial, s.ComPort, result, true);
  if (door.platform.fossil) {
    if (std::string problem = door.platform.fossil->LastProblem(); !problem.empty()) {
      // With no console either there is nobody to take the call: the run ends at once rather
      // than wait out the key limit.
      if (door.platform.headless) {
        TellSysOp(door, problem + "; with no local console either, the run ends");
        CloseDown(door, "the caller's line cannot be opened");
      }
      TellSysOp(door, problem + "; the call goes on at the local console only");
    }
  }
  if (s.LineRate != 0) ComSetBaud(door.serial, s.LineRate);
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
  ForgetCallerKey(door);
  for (int round = 0; round < kClearRounds; ++round) {
    ComPurgeInput(port);
    ComPurgeOutput(port);
    if (ComInputEmpty(port) && ComOutputEmpty(port)) return;
    if (door.platform.process && door.platform.process->StopRequested()) return;
  }
}

}  // namespace tovran
