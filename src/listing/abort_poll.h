// The abort check the scan polls between its steps: the caller's Esc, the SysOp's Esc, a lost
// carrier and a request to stop.
#pragma once

#include "run/context.h"

namespace tovran {

// Polled between the scan's steps. True when the caller aborted (files closed, listing
// deleted); the SysOp's Esc, a lost carrier and a request to stop end the program instead.
bool AbortCheck(Door& door);

// AbortCheck as a scan polls it, knowing from the start what a check can find in this run:
// in a SysOp run without a keyboard, only a request to stop, which is then all it asks.
class AbortPoll {
 public:
  explicit AbortPoll(Door& door);
  // What AbortCheck answers.
  bool operator()() {
    // A check with nothing to find finds it in one look at the line: AbortCheck would answer
    // false, having taken nothing.
    if (!stopOnly_) return !Quiet() && AbortCheck(door_);
    // A stop is looked for at every kStopEvery-th poll: microseconds apart in a scan.
    if (--untilStopLook_ == 0) StopOnly();
    return false;
  }
  // True when AbortCheck, asked now, would find nothing to act on: no request to stop, no
  // local key, nothing from the caller and, for a remote caller, the carrier there. Takes
  // nothing and ends nothing; a run that polls only for a stop answers false (the poll
  // itself decides when to look).
  bool Quiet();

 private:
  static constexpr int kStopEvery = 16;
  void StopOnly();
  Door& door_;
  bool stopOnly_;
  int untilStopLook_ = 1;
};

}  // namespace tovran
