// A serial port for the tests of either backend: through a fake FOSSIL driver, or on the
// emulated bus with an in-memory caller at the other end of COM1's line and hand-moved time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "emulated/pc_bus_emulated.h"
#include "platform/platform.h"
#include "serial/serial.h"
#include "support/emulated_bus_doubles.h"
#include "support/fake_platform.h"

namespace tovran::testing {

// The port through the fake FOSSIL; Open leaves its call log empty.
struct FossilRig {
  FossilRig() {
    platform.fossil = &fossil;
    ComStartup(port, platform);
  }
  void Open(std::uint16_t com = 1) {
    std::uint16_t result = 0xBEEF;
    ComOpen(port, com, result, true);
    ASSERT_TRUE(port.fossil.FossilActive);
    EXPECT_EQ(result, 0xBEEF);  // not written when the FOSSIL is used
    fossil.calls.clear();
  }
  ManualClock clock;
  FakeFossil fossil{clock};
  Platform platform;
  SerialPort port;
};

// The port on the emulated bus; the platform has no FOSSIL.
struct UartRig {
  UartRig() : bus(std::make_unique<ManualBusTime>()) {
    time = static_cast<ManualBusTime*>(&bus.Time());
    auto memory = std::make_unique<MemoryLine>();
    line = memory.get();
    bus.AttachUart(1, std::move(memory));
    platform.bus = &bus;
    ComStartup(port, platform);
  }

  // Opens COM1 as the door does and sets the rate.
  void Open(std::uint16_t rate = 38400) {
    std::uint16_t result = 0xFFFF;
    ComOpen(port, 1, result, true);
    ASSERT_EQ(result, kComOpened);
    ComSetBaud(port, rate);
    ComSetLine(port, 0, 1);
  }

  // Lets time pass in steps, so bytes on the wire land one after another.
  void Run(std::int64_t nanos, std::int64_t step = 1'000'000) {
    std::int64_t until = time->now + nanos;
    while (time->now < until) {
      time->now = std::min(until, time->now + step);
      bus.Poll();
    }
  }

  std::uint8_t Reg(std::uint16_t port) { return bus.In(port); }

  EmulatedPcBus bus;
  ManualBusTime* time = nullptr;
  MemoryLine* line = nullptr;
  Platform platform;
  SerialPort port;
};

// Nanoseconds one character takes at a rate: ten bits.
constexpr std::int64_t ByteNanos(std::int64_t divisor) {
  return divisor * 10 * 1'000'000'000LL / 115200;
}

}  // namespace tovran::testing
