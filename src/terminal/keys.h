// Hot-key input from either side of the call, and the call supervision that runs while the
// door waits: carrier loss on a remote call and the one-minute limit per prompt.
#pragma once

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
void OpenCallerLine(Door& door);
void ClearLine(Door& door);

// The rate OpenCallerLine sets from the drop file's rate line, 0 for none.
std::uint16_t LineRateFromText(std::string_view rateLine);

}  // namespace tovran
