// The platform's smaller services: keyboard, clock, process signals and the idle wait.
#pragma once

#include <cstdint>

namespace tovran {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Whether a key waits; a keyboard that cannot be read has none.
  virtual bool KeyPressed() = 0;
  // False once no key can ever come (no keyboard, or one that has gone, with nothing left
  // unread): a long scan then need not ask for one.
  virtual bool CanHaveKeys() = 0;
  // The next key; an extended key comes as 0 and then its code on the next call. A keyboard
  // that cannot be read gives 0.
  virtual std::uint8_t ReadKey() = 0;
};

struct CalendarDate {
  int year = 1994;  // four digits
  int month = 1;
  int day = 1;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
// The time of day in milliseconds since midnight.
constexpr std::int64_t MsOfDay(const TimeOfDay& t) {
  return ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10LL;
}
// The milliseconds from one time of day to a later one, across midnight.
constexpr std::int64_t MsBetween(std::int64_t from, std::int64_t to) {
  return ((to - from) % kDayMs + kDayMs) % kDayMs;
}

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time; they cannot fail.
  virtual CalendarDate Date() = 0;
  virtual TimeOfDay Time() = 0;
  // Now as a Unix time (seconds since 01/01/70 UTC), and a Unix time's local date and time:
  // the BBSes that keep their dates so are read in the SysOp's local time.
  virtual std::int64_t UnixNow() = 0;
  virtual void LocalTimeOf(std::int64_t unixSeconds, CalendarDate& date, TimeOfDay& time) = 0;
  // Waits about milliseconds; it cannot fail (a wait broken off early is waited out).
  virtual void Pause(int milliseconds) = 0;
};

// What the operating system tells the running door from outside.
class Process {
 public:
  virtual ~Process() = default;
  // A request to end the run (SIGTERM, SIGINT) has arrived; it cannot fail.
  virtual bool StopRequested() = 0;
};

// Where the door waits when a poll found nothing: returns when input may have arrived on the
// keyboard or the line, or after at most maxMilliseconds. A wait that fails ends early, as if
// input had come.
class IdleWait {
 public:
  virtual ~IdleWait() = default;
  virtual void Wait(int maxMilliseconds) = 0;
};

constexpr int kIdleWaitMs = 50;

}  // namespace tovran
