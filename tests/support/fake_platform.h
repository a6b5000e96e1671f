// The fake platform for door runs in one process: scripted keys from either side of the call,
// a manual clock, the bytes sent to the line and the screen's cells. Files are real, in a
// temporary directory that is the door's current directory.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "board/file_bytes.h"
#include "host/host_files.h"
#include "platform/platform.h"
#include "support/fake_exec.h"

namespace tovran::testing {

// Virtual time in milliseconds since the start of the fake's day.
class ManualClock : public Clock {
 public:
  CalendarDate date{1994, 6, 15};
  std::int64_t nowMs = 10 * 3600 * 1000;  // 10:00:00.00

  void Set(int hour, int minute, int second, int hundredths = 0) {
    nowMs = ((hour * 60 + minute) * 60 + second) * 1000LL + hundredths * 10LL;
  }
  void Advance(std::int64_t ms) { nowMs += ms; }
  CalendarDate Date() override { return date; }
  TimeOfDay Time() override;
  // The fake's local time is UTC shifted by utcOffset seconds; now is date and nowMs.
  std::int64_t utcOffset = 0;
  std::int64_t UnixNow() override;
  void LocalTimeOf(std::int64_t unixSeconds, CalendarDate& date, TimeOfDay& time) override;
  void Pause(int milliseconds) override {
    pauses.push_back(milliseconds);
    Advance(milliseconds);
  }
  std::vector<int> pauses;  // every pause asked for, in order
};

// Input that becomes available at a point of virtual time.
struct TimedByte {
  std::int64_t atMs = 0;
  std::uint8_t byte = 0;
};

class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(ManualClock& clock) : clock_(clock) {}
  // Keys available now (or delayMs from now).
  void Type(std::string_view keys, std::int64_t delayMs = 0);
  bool KeyPressed() override;
  bool CanHaveKeys() override { return attached || !keys_.empty(); }
  std::uint8_t ReadKey() override;
  std::size_t Pending() const { return keys_.size(); }
  // False for a run without a local keyboard: only the keys typed already can come.
  bool attached = true;
  std::int64_t NextAt() const { return keys_.empty() ? -1 : keys_.front().atMs; }

 private:
  ManualClock& clock_;
  std::deque<TimedByte> keys_;
};

// A FOSSIL with the caller at the other end of its line.
class FakeFossil : public Fossil {
 public:
  explicit FakeFossil(ManualClock& clock) : clock_(clock) {}

  bool present = true;                // answers 1954h at initialise
  bool carrier = true;                // the caller is on line
  std::int64_t dropCarrierAtMs = -1;  // the caller hangs up at this time (-1: never)
  std::string sent;                   // every byte the door sent to the line
  std::vector<std::string> calls;     // a log of the calls other than send and receive
  std::size_t singleSends = 0;        // bytes handed over one at a time (Send)
  std::vector<std::size_t> blocks;    // sizes of the blocks handed over (WriteBlock)
  std::string problem;                // LastProblem's words after an initialise that failed
  std::string lineName;               // LineName's answer for an initialised port

  // Bytes the caller types, available now (or delayMs from now).
  void CallerTypes(std::string_view bytes, std::int64_t delayMs = 0);
  std::size_t Pending() const { return input_.size(); }
  std::int64_t NextAt() const { return input_.empty() ? -1 : input_.front().atMs; }
  bool CarrierNow();

  void SetRateLine(std::uint8_t port, std::uint8_t lineCode) override;
  void Send(std::uint8_t port, std::uint8_t byte) override;
  std::uint8_t Receive(std::uint8_t port) override;
  std::uint16_t Status(std::uint8_t port) override;
  std::uint16_t Initialize(std::uint8_t port) override;
  void Release(std::uint8_t port) override;
  void FlushOutput(std::uint8_t port) override;
  void PurgeInput(std::uint8_t port) override;
  std::uint16_t Peek(std::uint8_t port) override;
  void FlowControl(std::uint8_t port, std::uint8_t mode) override;
  std::size_t WriteBlock(std::uint8_t port, const std::uint8_t* bytes, std::size_t count) override;
  std::string LastProblem() const override { return present ? "" : problem; }
  std::string LineName(std::uint8_t port) const override;

 private:
  bool Available() const { return !input_.empty() && input_.front().atMs <= clock_.nowMs; }
  ManualClock& clock_;
  std::deque<TimedByte> input_;
  int initialised_ = -1;  // the port Initialize took and Release has not given back
};

// Keeps every line the door is handed by descriptor: (FOSSIL port, descriptor).
class FakeHandoff : public LineHandoff {
 public:
  void OfferDescriptor(std::uint8_t port, int fd) override { offers.emplace_back(port, fd); }
  std::vector<std::pair<int, int>> offers;
};

class FakeProcess : public Process {
 public:
  bool stopRequested = false;
  bool StopRequested() override { return stopRequested; }
};

// Waiting moves virtual time on, to the next scripted input at the latest.
class FakeIdle : public IdleWait {
 public:
  FakeIdle(ManualClock& clock, FakeKeyboard& keyboard, FakeFossil& fossil)
      : clock_(clock), keyboard_(keyboard), fossil_(fossil) {}
  void Wait(int maxMilliseconds) override;
  std::int64_t waits = 0;

 private:
  ManualClock& clock_;
  FakeKeyboard& keyboard_;
  FakeFossil& fossil_;
};

class FakePlatform {
 public:
  // dir is the door's current directory; it must exist.
  explicit FakePlatform(std::string dir);
  FakePlatform(const FakePlatform&) = delete;

  Platform& Services() { return services_; }

  std::string dir;
  ManualClock clock;
  FakeKeyboard keyboard{clock};
  FakeFossil fossil{clock};
  FakeProcess process;
  FakeHandoff handoff;
  FakeIdle idle{clock, keyboard, fossil};
  CellScreen screen;
  HostDosPaths paths;
  HostFiles files{paths};
  FakeDosExec exec{paths};  // child programs; no expanded memory unless a test sets one

 private:
  Platform services_;
};

// A fresh temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The host path of a file inside it.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace tovran::testing
