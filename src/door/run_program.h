// The top level of a run: the exit actions, the door, and the one place that catches every
// way out.
#pragma once

#include <string>
#include <vector>

#include "run/context.h"

namespace tovran {

// Registers the exit actions, runs the door, catches its ending, writes the I/O stop's line,
// runs the exit actions and returns the exit code.
int RunProgram(Door& door);

// The line the I/O stop writes: names the error number and the file or step.
std::string IoStopLine(const IoStop& stop);

// The lines that follow it, telling the SysOp what to fix: the stop's own hint, and for a
// file, the host path its DOS path led to and the drive setting behind it.
std::vector<std::string> IoStopHints(const IoStop& stop, const DosPaths* paths);

}  // namespace tovran
