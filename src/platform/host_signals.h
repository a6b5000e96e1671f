// The signals that reach the running door: SIGHUP as the caller's line hung up, SIGTERM and
// SIGINT as a request to end the run, SIGPIPE ignored so that a write to a peer that is gone
// is an error to handle and never kills the door.
#pragma once

namespace tovran {

// Installs the handlers once per process. Returns the read end of a pipe that becomes readable
// whenever one of the signals arrives, for waits to watch; -1 if it could not be made.
int InstallSignalHandling();

// The pipe's read end (-1 before InstallSignalHandling). It only wakes waits: what arrived is
// kept in the flags below, so a wait that finds it readable empties it with DrainWakePipe.
int WakePipeFd();
void DrainWakePipe();

// Sleeps for milliseconds, or less when a signal arrives meanwhile.
void SleepUnlessSignalled(int milliseconds);

// Sticky for the rest of the run once the signal has come.
bool HangupSignalled();
bool StopSignalled();

}  // namespace tovran
