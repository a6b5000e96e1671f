// Hot-key input from either side of the call, and the call supervision that runs while the
// door waits: carrier loss on a remote call and the one-minute limit per prompt.
#pragma once

#include "door/door.h"

namespace tovran {

void ReadHotKey(Door& door);
void ReadDigitKey(Door& door);
void RestartKeyTimer(Door& door);
void CheckCall(Door& door);
// Ends the run as the supervision does: files closed, listing and archive deleted, the open
// mode and the screen restored, exit code 0. Does not return.
[[noreturn]] void CloseDown(Door& door);
void OpenCallerLine(Door& door);
void ClearLine(Door& door);

// The rate OpenCallerLine sets from the drop file's rate line, 0 for none.
std::uint16_t LineRateFromText(std::string_view rateLine);

}  // namespace tovran
