// The abort check polled between the scan's steps.
#include "listing/abort_poll.h"

#include "run/door_files.h"
#include "terminal/caller_line.h"
#include "terminal/ending.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "util/ascii.h"

namespace tovran {
namespace {

// Light blue as a PC text attribute.
constexpr std::uint8_t kLightBlue = 9;

char UpperKey(std::uint8_t c) {
  return AsciiUpper(static_cast<char>(c));
}

}  // namespace

bool AbortCheck(Door& door) {
  DoorState& s = door.state;
  Keyboard& keyboard = *door.platform.keyboard;
  if (door.platform.process && door.platform.process->StopRequested())
    CloseDown(door, "stopped by a signal");
  // The carrier is asked at every check, so a caller who hangs up mid-scan ends the run at
  // once rather than at the next byte that happens to come.
  bool carrierLost = !s.SysOpMode && s.Remote && !ComCarrier(door.serial);
  // Whatever the caller sent is consumed here; only Esc goes on.
  if (!carrierLost && !keyboard.KeyPressed() && ReadCallerByte(door) != kEsc) return false;

  if (s.SysOpMode) {
    if (keyboard.KeyPressed()) s.LastKey = UpperKey(keyboard.ReadKey());
    if (s.LastKey != kEsc) return false;
    TextScreen& screen = *door.platform.screen;
    screen.WriteLine("");
    screen.WriteLine("");
    LocalWriteLine(door, kLightBlue, "TOVRAN...Aborted during FileList Process...");
    screen.WriteLine("");
    screen.WriteLine("");
    DeleteListing(door);
    ReturnToBbs(door);
  }

  if (keyboard.KeyPressed()) s.LastKey = UpperKey(keyboard.ReadKey());
  // A held-down Esc arrives as two in a row.
  bool abort =
      ReadCallerByte(door) == kEsc || s.LastKey == kEsc || (s.Remote && !ComCarrier(door.serial));
  if (!abort) return false;
  if (ComCarrier(door.serial)) ClearLine(door);
  WriteLine(door, "");
  WriteLine(door, "");
  WriteHotKeyPrompt(door,
                    "TOVRAN...Aborted during FileList Process...Press <{Enter}> to Continue...");
  ReadUntilKey(door, "\r");
  CloseAllFiles(door);
  DeleteListing(door);
  if (!s.Remote || ComCarrier(door.serial)) return true;
  ReturnToBbs(door);
}

AbortPoll::AbortPoll(Door& door)
    : door_(door), stopOnly_(door.state.SysOpMode && !door.platform.keyboard->CanHaveKeys()) {}

bool AbortPoll::Quiet() {
  if (stopOnly_) return false;
  Door& door = door_;
  if (door.platform.process && door.platform.process->StopRequested()) return false;
  const CallerLineLook line = LookAtCallerLine(door);
  if (line.byteWaiting) return false;
  if (!door.state.SysOpMode && door.state.Remote && !line.carrier) return false;
  return !door.platform.keyboard->KeyPressed();
}

void AbortPoll::StopOnly() {
  untilStopLook_ = kStopEvery;
  // No key can come and a SysOp run has no caller: a stop is the one thing left to answer.
  if (door_.platform.process && door_.platform.process->StopRequested())
    CloseDown(door_, "stopped by a signal");
}

}  // namespace tovran
