// The descriptors the host's idle wait polls for the line, and the line's work around waits.
#pragma once

#include <cstdint>
#include <functional>

namespace tovran {

// Descriptors the idle wait polls besides the keyboard, and the work it does for the line.
class FdWatch {
 public:
  virtual ~FdWatch() = default;
  // None of these can fail: a descriptor that cannot be polled ends the wait it is in.
  virtual void Watch(int fd) = 0;
  virtual void Unwatch(int fd) = 0;
  // A descriptor that only wakes waits (the signals' pipe): the wait empties it.
  virtual void WatchAlarm(int fd) = 0;
  // A wait ends no later than this moment of the steady clock, in nanoseconds (-1: none),
  // so paced output on an emulated line goes on while the door waits.
  virtual void WakeAt(std::int64_t steadyNanos) = 0;
  // Runs before and after every wait: the emulated bus catches up there, so a byte that has
  // arrived raises its interrupt while the door waits. Every task given runs, in order.
  virtual void RunAroundWaits(std::function<void()> task) = 0;
};

}  // namespace tovran
