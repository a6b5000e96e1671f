// The emulated PC bus: 8250 UARTs at the COM port addresses and the 8259 interrupt controller,
// with each UART wired to a line (a host device, or a peer the caller of AttachUart provides).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc_bus.h"

namespace tovran {

// The far end of a UART's line.
class UartLine {
 public:
  virtual ~UartLine() = default;
  // Takes up to max bytes the far end has sent; never waits.
  virtual std::size_t Receive(std::uint8_t* buffer, std::size_t max) = 0;
  virtual void Send(std::uint8_t byte) = 0;
  // False while the line cannot take another byte (a host peer that reads slowly); the
  // transmitter then holds its byte, as a line with hardware flow control would.
  virtual bool ReadyToSend() = 0;
  // After a run of Send calls, so a host line can write them in one go.
  virtual void FlushSends() = 0;
  virtual bool Carrier() = 0;
  // Line status error bits (LSR bits 1 to 4) that arrived since the last call; 0 for none.
  virtual std::uint8_t TakeLineErrors() = 0;
  // The programmed rate and framing, for a line that can carry them out.
  virtual void Configure(std::uint32_t rate, std::uint8_t lcr) = 0;
  virtual void SetModemControl(bool dtr, bool rts) = 0;
  // The host descriptor behind the line, -1 for none.
  virtual int Fd() const = 0;
};

// The emulation's sense of time, in nanoseconds.
class BusTime {
 public:
  virtual ~BusTime() = default;
  virtual std::int64_t Now() = 0;
  // Waits until the time given, or until one of the descriptors has input.
  virtual void SleepUntil(std::int64_t until, const std::vector<int>& fds) = 0;
  // Asks for a wake-up of the platform's idle wait at the time given (-1: none needed).
  virtual void WakeAt(std::int64_t when) = 0;
};

constexpr std::uint8_t kPicCommandPort = 0x20;
constexpr std::uint8_t kPicMaskPort = 0x21;
constexpr std::uint8_t kPicEndOfInterrupt = 0x20;
// The hardware interrupts 0 to 7 arrive on vectors 08h to 0Fh.
constexpr std::uint8_t kFirstIrqVector = 0x08;

class EmulatedPcBus : public PcBus {
 public:
  explicit EmulatedPcBus(std::unique_ptr<BusTime> time);
  ~EmulatedPcBus() override;

  // Puts an 8250 at COM n's address (COM1 to COM4), its IRQ at the PC's line for that port.
  void AttachUart(int comNumber, std::unique_ptr<UartLine> line);
  // Called when a UART's host descriptor should or should no longer wake the idle wait: while
  // its interrupt can reach the processor and its line has a carrier.
  void SetWatchCallback(std::function<void(int fd, bool watch)> callback);

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  InterruptVector GetVector(std::uint8_t number) override;
  void SetVector(std::uint8_t number, InterruptVector vector) override;
  void Halt(int maxMilliseconds) override;

  // Lets the emulation catch up with the time now: bytes sent and received, interrupts taken.
  void Poll();
  // The host descriptor of the UART whose driver has it in use (OUT2 on), -1 for none.
  int ActiveLineFd() const;

  // For tests: what the driver did to the hardware.
  struct Access {
    std::uint16_t port;
    std::uint8_t value;
    bool write;
    bool interruptsEnabled;
    bool inHandler;
  };
  std::uint64_t portAccesses = 0;  // In and Out calls from the foreground and the handler
  std::uint64_t flagChanges = 0;   // DisableInterrupts and EnableInterrupts calls
  std::uint64_t interruptsTaken = 0;
  bool logAccesses = false;
  std::vector<Access> accessLog;
  bool InterruptsEnabled() const { return interruptFlag_; }
  std::uint16_t Divisor(int comNumber) const;
  BusTime& Time() { return *time_; }

  static constexpr std::uint8_t kStartingPicMask = 0xB8;  // timer, keyboard, cascade, floppy

 private:
  struct Uart;
  Uart* UartAt(std::uint16_t port, int& offset);
  std::uint8_t UartRead(Uart& uart, int offset);
  void UartWrite(Uart& uart, int offset, std::uint8_t value);
  void Advance(std::int64_t now);
  void ProcessEvents(std::int64_t at, std::int64_t horizon);
  std::int64_t NextEvent(bool onlyInterrupting) const;
  void PullFromLines(std::int64_t now);
  void UpdateIrqLines();
  void DeliverPending();
  void UpdateWatches();
  bool CanInterrupt(const Uart& uart) const;

  std::unique_ptr<BusTime> time_;
  std::vector<std::unique_ptr<Uart>> uarts_;
  std::function<void(int, bool)> watchCallback_;
  std::array<InterruptVector, 256> vectors_{};
  bool interruptFlag_ = true;
  int handlerDepth_ = 0;
  bool advancing_ = false;
  std::int64_t simNow_ = 0;
  // The 8259.
  std::uint8_t picMask_ = kStartingPicMask;
  std::uint8_t picRequest_ = 0;
  std::uint8_t picInService_ = 0;
  std::uint8_t irqLevels_ = 0;
  bool picReadInService_ = false;
};

}  // namespace tovran
