// A child program's process group: every child runs in a session of its own, so that what it
// starts (a wrapper script's helpers, an archiver's pipeline) can be signalled with it and
// ended when it ends; no process started for a call outlives it.
#pragma once

#include <sys/types.h>

namespace tovran {

// A descriptor, closed on exec, that becomes readable when the child ends; -1 where the system
// has none. The caller closes it.
int OpenChildExitFd(pid_t pid);

// Makes the processes a child leaves behind the door's own children once their parent is
// gone, where the system allows it, so that the door can wait for them and reap them.
void AdoptOrphans();

// Sends the signal to the child's whole group (the child leads it).
void SignalGroup(pid_t leader, int signalNumber);

// After the child, the group's leader, has ended: whatever is left of its group gets SIGHUP
// (and SIGCONT, should it be stopped), then SIGKILL once graceMs have passed. Returns when
// nothing of the group is left, or shortly after the SIGKILL for processes it cannot reap.
// True when anything of the group was still there.
bool EndWhatIsLeft(pid_t leader, int graceMs);

}  // namespace tovran
