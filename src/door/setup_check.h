// A check of the door's setup: everything a call (or a SysOp run) would read, read with the
// door's own readers, and every problem told with its file and line and what the door will do
// because of it. The check writes, creates and locks nothing and opens no line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "run/context.h"

namespace tovran {

// What only the host can tell about the setup.
struct SetupHostChecks {
  // Why the line of COM com (1 to 4) would not serve, found without opening it; empty when
  // it looks usable. Unset: the lines are not looked at.
  std::function<std::string(int com)> lineProblem;
};

// The findings for the run door.args asks for ("/S" first: the SysOp's run), one line each,
// "FILE line N: what is wrong: what the door does"; none when everything is as the door needs.
// door is a door of its own for the check: its state is the check's.
// notes, when given, gets what the SysOp is told that is no fault: the board found and why,
// the areas whose rules the door cannot evaluate.
std::vector<std::string> CheckSetup(Door& door, const SetupHostChecks& host = {},
                                    std::vector<std::string>* notes = nullptr);

// At the start of a run with a call log: the findings for this run, each as an event, from a
// door of their own on the same platform.
void LogSetupFindings(Door& door);

}  // namespace tovran
