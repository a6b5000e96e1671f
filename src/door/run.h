// The program's run: the door driver and the one place that catches every way out.
#pragma once

#include "door/door.h"

namespace tovran {

// The door driver: program start and the loop of passes. Never returns normally: every path
// ends in ProgramEnd or IoStop (or NewPass, caught inside).
[[noreturn]] void RunDoor(Door& door);

// Registers the exit actions, runs the door, catches its ending, writes the I/O stop's line,
// runs the exit actions and returns the exit code.
int RunProgram(Door& door);

// The line the I/O stop writes: names the error number and the file or step.
std::string IoStopLine(const IoStop& stop);

}  // namespace tovran
