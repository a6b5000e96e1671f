// The door driver: program start, the loop of passes, the head of a pass, the caller's and
// the SysOp's road up to the menus, and the end of a SysOp run.
#pragma once

#include "run/context.h"

namespace tovran {

// Program start and the loop of passes. Never returns normally: every path ends in
// ProgramEnd or IoStop (or NewPass, caught inside).
[[noreturn]] void RunDoor(Door& door);

// The head of every pass: files closed, state reset, command line, configuration, colour
// slots, drop file and renegade.dat.
void StartPass(Door& door);
// The command line's parameters and options into DoorState: SysOpMode, the SysOp's date text,
// the drop file and node options.
void ReadCommandLine(Door& door);
// The starting values of a pass, and Today from the system date.
void ResetDoorState(Door& door);

// The caller's pass from the drop file to the first menu's answer; never returns.
[[noreturn]] void CallerPass(Door& door);
// The SysOp's command-line pass after StartPass; never returns.
[[noreturn]] void SysOpPass(Door& door);
[[noreturn]] void EndSysOpRun(Door& door);

}  // namespace tovran
