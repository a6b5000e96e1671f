// Running child programs: through the swap layer when it can be set up, with the door kept in
// memory otherwise; and the runner's exit action.
#pragma once

#include <string_view>

#include "platform/dos_exec.h"
#include "run/door.h"

namespace tovran {

// Registers the runner's exit action on the door's chain; once per run.
void ChildRunnerStartup(Door& door);
// The exit action: nothing the swap layer reserved outlives the door.
void SwapExitHandler(Door& door);

// Runs an external program on the console and waits for it; the exit code is asked of the
// platform after.
void RunChild(Door& door, std::string_view program, std::string_view arguments);
// RunChild with the child's standard streams chosen: the protocol program gets the line.
void RunChild(Door& door, std::string_view program, std::string_view arguments, ChildStdio stdio);

}  // namespace tovran
