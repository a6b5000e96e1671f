// The signals that reach the running door: SIGHUP as the caller's line hung up, SIGTERM and
// SIGINT as a request to end the run, SIGPIPE ignored so that a write to a peer that is gone
// is an error to handle and never kills the door; and every other signal that would end the
// door puts the console and the caller's line back in their own modes first.
#pragma once

#include <termios.h>

#include <string>

#include "platform/pending_events.h"

namespace tovran {

// Installs the handlers once per process. Returns the read end of a pipe that becomes readable
// whenever one of the signals arrives, for waits to watch; -1 if it could not be made.
int InstallSignalHandling();

// Every signal from now on is raised in events as well (one already come is raised at once).
void RaiseOnSignal(PendingEvents* events);

// The pipe's read end (-1 before InstallSignalHandling). It only wakes waits: what arrived is
// kept in the flags below, so a wait that finds it readable empties it with DrainWakePipe.
int WakePipeFd();
void DrainWakePipe();

// Sleeps for milliseconds, or less when a signal arrives meanwhile.
void SleepUnlessSignalled(int milliseconds);

// True once after each SIGWINCH: the console's terminal changed its size.
bool TakeResizeSignal();

// Sticky for the rest of the run once the signal has come.
bool HangupSignalled();
bool StopSignalled();
// Either of them, in one call: asked several times per file of a scan.
bool StopOrHangupSignalled();

// The signals that end the door unless caught (SIGQUIT, SIGUSR1, SIGALRM, SIGSEGV, SIGABRT and
// the rest), each of which is caught to put things back and then takes its course as before.
// Installs their handlers once per process.
void InstallFatalSignalHandling();

// Restores a terminal's modes (when hasModes) and a descriptor's status flags (when flags is
// not -1) if a fatal signal comes; the answer is a slot for ForgetOnFatalSignal, -1 when all
// are taken. Only async-signal-safe calls run then.
int RestoreOnFatalSignal(int fd, const termios* modes, int flags);
void ForgetOnFatalSignal(int slot);
// A function that runs (async-signal-safe) when a fatal signal comes; added once.
void RunOnFatalSignal(void (*hook)());

// A file being made that must not outlive a door killed before it is finished: erased if a
// fatal signal comes. The answer is a slot for ForgetErasing, -1 when none was free (or the
// path is too long to keep).
int EraseOnFatalSignal(const std::string& hostPath);
void ForgetErasing(int slot);

}  // namespace tovran
