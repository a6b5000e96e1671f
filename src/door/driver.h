// The door driver's steps: the head of a pass, the menu flow and its typed date, and the end
// of a SysOp run. RunDoor (door/run.h) strings them together.
#pragma once

#include <string_view>

#include "door/door.h"

namespace tovran {

// The head of every pass: files closed, state reset, command line, configuration, colour
// slots, drop file and renegade.dat.
void StartPass(Door& door);
// The starting values of a pass, and Today from the system date.
void ResetDoorState(Door& door);

// The caller's pass from the drop file to the first menu's answer; never returns.
[[noreturn]] void CallerPass(Door& door);
// The SysOp's command-line pass after StartPass; never returns.
[[noreturn]] void SysOpPass(Door& door);
[[noreturn]] void EndSysOpRun(Door& door);

// The menu flow, each state leading to the next; a Quit throws NewPass.
[[noreturn]] void FirstMenu(Door& door);
void DatePrompt(Door& door);
void AreaPrompt(Door& door);
[[noreturn]] void ListingAndTransfer(Door& door);

// The typed date, begun with the "0" or "1" in LastKey. True when the date was taken; false
// when the caller backed up over the first digit, to answer the date prompt again.
bool ReadScanDate(Door& door);
// The date prompt's answer (typed date, last logon date or all files) into ScanDate.
void TakeScanDate(Door& door);

// RestartKeyTimer, then hot keys until one of accepted comes; others are ignored silently.
void WaitForKey(Door& door, std::string_view accepted);

}  // namespace tovran
