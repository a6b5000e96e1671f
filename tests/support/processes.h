// The processes a run left, as the system shows them: whether one has gone, and what is left
// of a session or process group.
#pragma once

#include <sys/types.h>

#include <vector>

namespace tovran::testing {

// Gone, or only a zombie left for a parent that never reaps (the orphans of a door that has
// ended go to the system's first process, which need not reap them).
bool ProcessGone(pid_t pid);

// The live processes (zombies left out) whose session or process group is id.
std::vector<pid_t> LiveProcessesOf(pid_t id);

}  // namespace tovran::testing
