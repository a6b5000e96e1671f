// The system clock in local time, and pauses that sleep.
#include "host/host_clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>

#include "host/host_signals.h"

namespace tovran {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t CoarseSteadyNanos() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  }
#endif
  return SteadyNanos();
}

CalendarDate HostClock::Date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TimeOfDay HostClock::Time() {
  // One reading for all four fields, so the hundredths belong to the second shown.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

std::int64_t HostClock::UnixNow() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

void HostClock::LocalTimeOf(std::int64_t unixSeconds, CalendarDate& date, TimeOfDay& time) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&seconds, &local);
  date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  time = {local.tm_hour, local.tm_min, local.tm_sec, 0};
}

void HostClock::Pause(int milliseconds) {
  if (beforePause_) beforePause_();
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the sleep short; the rest is slept after it, unless the run is to end: a
  // pause between screens never holds up a request to stop.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    if (StopSignalled() || HangupSignalled()) return;
  }
}

}  // namespace tovran
