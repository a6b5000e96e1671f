// A check of the door's setup: everything a call (or a SysOp run) would read, read with the
// door's own readers, and every problem told with its file and line and what the door will do
// because of it. The check writes, creates and locks nothing and opens no line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/context.h"

namespace tovran {

// What only the host can tell about the setup.
struct SetupHostChecks {
  // Why the line of COM com (1 to 4) would not serve, found without opening it; empty when
  // it looks usable or cannot be looked at before the call (a descriptor the drop file names,
  // dropFileHandle, is the BBS's to open for the call). Unset: the lines are not looked at.
  std::function<std::string(int com, std::optional<int> dropFileHandle)> lineProblem;
  // The line a call on COM com would use, named for the SysOp.
  std::function<std::string(int com, std::optional<int> dropFileHandle)> lineNamed;
  // What the call log's path is instead of a file of the door's own; empty when it is one.
  std::function<std::string()> logProblem;
  // The setting that names the call log, as the findings about it are labelled.
  std::string logSetting;
};

// One thing the check tells: a mistake, or a note of what the run will do, which is none.
struct SetupFinding {
  std::string text;  // "FILE line N: what is wrong: what the door does"
  bool note = false;
};

// The findings for the run door.args asks for ("/S" first: the SysOp's run), one line each,
// every one the check can make (a stop of the door does not end the check where the rest can
// still be read); none when everything is as the door needs. door is a door of its own for
// the check: its state is the check's.
std::vector<SetupFinding> CheckSetup(Door& door, const SetupHostChecks& host = {});

// Whether any of the findings is a mistake rather than a note.
bool AnyMistake(const std::vector<SetupFinding>& findings);

// At the start of a run with a call log: the findings for this run, each as an event, from a
// door of their own on the same platform.
void LogSetupFindings(Door& door);

}  // namespace tovran
