// Stand-ins for the emulated PC bus's surroundings in tests: a UART line whose far end is the
// test, and bus time that moves only by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "emulated/pc_bus_emulated.h"

namespace tovran::testing {

// A line whose far end is the test itself.
class MemoryLine : public UartLine {
 public:
  std::deque<std::uint8_t> toDoor;  // what the caller has typed, not yet on the wire
  std::string fromDoor;             // every byte the UART has finished sending
  bool carrier = true;
  std::uint8_t lineErrors = 0;

  void CallerTypes(std::string_view bytes) {
    for (char c : bytes) toDoor.push_back(static_cast<std::uint8_t>(c));
  }
  std::size_t Receive(std::uint8_t* buffer, std::size_t max) override;
  void Send(std::uint8_t byte) override { fromDoor.push_back(static_cast<char>(byte)); }
  // Takes every byte at once; rate, framing and modem control change nothing in memory.
  bool ReadyToSend() override { return true; }
  void FlushSends() override {}
  bool Carrier() override { return carrier; }
  void Configure(std::uint32_t, std::uint8_t) override {}
  void SetModemControl(bool, bool) override {}
  int Fd() const override { return -1; }
  std::uint8_t TakeLineErrors() override {
    std::uint8_t bits = lineErrors;
    lineErrors = 0;
    return bits;
  }
};

// Time that moves only when the emulation sleeps, for deterministic tests.
class ManualBusTime : public BusTime {
 public:
  std::int64_t now = 0;
  int sleeps = 0;
  std::int64_t Now() override { return now; }
  void SleepUntil(std::int64_t until, const std::vector<int>&) override {
    ++sleeps;
    if (until > now) now = until;
  }
  // Nothing waits beside the emulation here.
  void WakeAt(std::int64_t) override {}
};

}  // namespace tovran::testing
