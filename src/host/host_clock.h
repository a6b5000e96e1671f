// The host's clock: local date and time of day from the system clock, and pauses.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/services.h"

namespace tovran {

// Milliseconds of a steady clock, for timeouts and rate limits.
std::int64_t SteadyMs();
// The same clock in nanoseconds.
std::int64_t SteadyNanos();
// A steady clock that is cheaper to read and moves in steps of a few milliseconds, for
// checks made between every step of a long job.
std::int64_t CoarseSteadyNanos();

class HostClock : public Clock {
 public:
  // beforePause runs before every pause (the local screen is brought up to date there, so
  // the SysOp sees what the door pauses over).
  explicit HostClock(std::function<void()> beforePause = nullptr)
      : beforePause_(std::move(beforePause)) {}
  CalendarDate Date() override;
  TimeOfDay Time() override;
  std::int64_t UnixNow() override;
  void LocalTimeOf(std::int64_t unixSeconds, CalendarDate& date, TimeOfDay& time) override;
  void Pause(int milliseconds) override;

 private:
  std::function<void()> beforePause_;
};

}  // namespace tovran
