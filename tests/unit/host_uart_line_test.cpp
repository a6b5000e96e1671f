// The door's UART driver on the emulated bus, wired to a pseudo-terminal by the host line and
// running in real time: bytes both ways through the interrupt handler, carrier, and the idle
// wait that lets the emulation run while the door waits.
#include "host/host_uart_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include <chrono>

#include "host/host_clock.h"
#include "host/host_idle.h"
#include "host/host_signals.h"
#include "serial/serial.h"
#include "support/caller_line.h"

namespace tovran::testing {
namespace {

// The platform's idle wait with the bus wired in as the host line does it.
struct UartOnPty {
  UartOnPty() : bus(std::make_unique<HostBusTime>(&idle)) {
    InstallSignalHandling();
    auto line = HostSerialLine::Open(pty.slavePath());
    EXPECT_TRUE(line);
    slaveFd = line->Fd();
    bus.AttachUart(1, std::make_unique<HostUartLine>(std::move(line)));
    bus.SetWatchCallback([this](int fd, bool on) {
      if (on) {
        idle.Watch(fd);
      } else {
        idle.Unwatch(fd);
      }
      watching = on;
    });
    idle.RunAroundWaits([this] { bus.Poll(); });
    platform.bus = &bus;
    platform.idle = &idle;
    ComStartup(port, platform);
  }
  ~UartOnPty() { ComClose(port); }

  void Open(std::uint16_t rate) {
    std::uint16_t result = 0xFFFF;
    ComOpen(port, 1, result, true);
    ASSERT_EQ(result, kComOpened);
    ComSetBaud(port, rate);
    ComSetLine(port, 0, 1);
  }

  PtyPair pty;
  HostIdleWait idle;
  EmulatedPcBus bus;
  Platform platform;
  SerialPort port;
  int slaveFd = -1;
  bool watching = false;
};

bool WithinSeconds(int seconds, const std::function<bool()>& done,
                   const std::function<void()>& step) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
  }
  return true;
}

TEST(HostUart, BytesBothWaysThroughTheInterruptHandler) {
  UartOnPty u;
  u.Open(38400);
  EXPECT_TRUE(u.watching);  // OUT2 on, IRQ unmasked, carrier: the idle wait watches the line
  EXPECT_EQ(u.bus.ActiveLineFd(), u.slaveFd);

  // More than the 16-byte transmit ring: the driver halts until the handler makes room.
  std::string text = "The quick brown fox jumps over the lazy dog\r\n";
  ComWriteText(u.port, text);
  std::string sent;
  // The last ring's worth goes out while the door waits, as it does at a prompt.
  WithinSeconds(
      5, [&] { return sent.size() >= text.size(); },
      [&] {
        u.idle.Wait(kIdleWaitMs);
        sent += u.pty.ReadBytes(text.size() - sent.size(), 0);
      });
  EXPECT_EQ(sent, text);

  u.pty.Type(std::string("ab\r\x00\x7f", 5));
  std::string got;
  ASSERT_TRUE(WithinSeconds(
      5, [&] { return got.size() == 5; },
      [&] {
        if (ComInputEmpty(u.port)) {
          u.idle.Wait(kIdleWaitMs);
        } else {
          got.push_back(static_cast<char>(ComReadChar(u.port)));
        }
      }));
  EXPECT_EQ(got, std::string("ab\r\x00\x7f", 5));
  EXPECT_GE(u.bus.interruptsTaken, 5u);

  // The rate reached the host line.
  termios t{};
  ASSERT_EQ(::tcgetattr(u.slaveFd, &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B38400));
}

TEST(HostUart, ReceivedBytesRaiseTheInterruptWhileTheDoorOnlyWaits) {
  UartOnPty u;
  u.Open(9600);
  u.pty.Type("xyz");
  // Only the idle wait runs: the emulation catches up there and the handler fills the ring.
  ASSERT_TRUE(WithinSeconds(
      5, [&] { return u.port.uart.receiveCount == 3; }, [&] { u.idle.Wait(kIdleWaitMs); }));
  EXPECT_EQ(ComReadChar(u.port), 'x');
}

TEST(HostUart, OutputPacedAtTheRateGoesOnWhileTheDoorWaits) {
  UartOnPty u;
  u.Open(1200);  // 120 characters a second
  std::string text(16, 'p');
  ComWriteText(u.port, text);  // fits in the ring: nothing waits here
  std::string got;
  ASSERT_TRUE(WithinSeconds(
      10, [&] { return got.size() == text.size(); },
      [&] {
        u.idle.Wait(kIdleWaitMs);
        got += u.pty.ReadBytes(text.size() - got.size(), 0);
      }));
  EXPECT_EQ(got, text);
  EXPECT_TRUE(ComOutputEmpty(u.port));
}

TEST(HostUart, CarrierFollowsThePeer) {
  UartOnPty u;
  u.Open(38400);
  EXPECT_TRUE(ComCarrier(u.port));
  u.pty.HangUp();
  EXPECT_FALSE(ComCarrier(u.port));
  // The dead line is no longer watched, so waits do not spin on it, and writing to it does
  // not hold the door.
  EXPECT_FALSE(u.watching);
  ComWriteText(u.port, std::string(64, 'q'));
  u.bus.Poll();
}

}  // namespace
}  // namespace tovran::testing
