// Running child programs: through the swap layer when it can be set up, with the door kept in
// memory otherwise; and the runner's exit action.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_exec.h"
#include "run/context.h"

namespace tovran {

// Registers the runner's exit action on the door's chain; once per run.
void ChildRunnerStartup(Door& door);
// The exit action: nothing the swap layer reserved outlives the door.
void SwapExitHandler(Door& door);

// Runs an external program on the console and waits for it; the exit code is asked of the
// platform after.
void RunChild(Door& door, std::string_view program, std::string_view arguments);
// RunChild with the child's standard streams chosen (the protocol program gets the line) and
// the door's own files among the arguments named, as the door wrote them into the arguments
// before the 80-character cut: the child gets those as the files the door itself opens.
// bareName: one of ownPaths that the child gets by its bare name where it lies in the door's
// folder, where the child runs.
void RunChild(Door& door, std::string_view program, std::string_view arguments, ChildStdio stdio,
              const std::vector<std::string>& ownPaths = {}, const std::string& bareName = {});

// How the last child went, for the call log: the program and the arguments it got on this
// machine and its exit code, with the last line it printed when it failed; or why it could
// not be started.
std::string ChildOutcome(const Door& door);

// The door's own paths as they stand in the argument text: whole, or, where the cut to 80
// characters shortened the text inside a path, as the cut left it. cut tells whether the cut
// shortened or dropped one of them.
std::vector<std::string> OwnPathsAsPassed(std::string_view arguments,
                                          const std::vector<std::string>& ownPaths, bool& cut);

}  // namespace tovran
