// The PC hardware the door's own UART driver reaches: I/O ports, the interrupt flag and vectors.
#pragma once

#include <cstdint>

namespace tovran {

// An interrupt vector: a handler and the context it is entered with. Comparable, so a driver
// can check that it put back exactly what it found.
struct InterruptVector {
  void (*handler)(void* context) = nullptr;
  void* context = nullptr;
  bool operator==(const InterruptVector&) const = default;
};

class PcBus {
 public:
  virtual ~PcBus() = default;
  // A port with nothing behind it reads 0xFF, as an open bus does.
  virtual std::uint8_t In(std::uint16_t port) = 0;
  // A write to a port with nothing behind it is lost; it cannot fail.
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
  // CLI and STI. Unmasking lets pending interrupts reach their installed handlers. They
  // cannot fail.
  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;
  // A vector never set holds no handler (a null InterruptVector); neither call can fail.
  virtual InterruptVector GetVector(std::uint8_t number) = 0;
  virtual void SetVector(std::uint8_t number, InterruptVector vector) = 0;
  // HLT with interrupts enabled: waits until an interrupt has been taken or at most
  // maxMilliseconds have passed. A bus that cannot wait only lets pending interrupts in; it
  // cannot fail.
  virtual void Halt(int maxMilliseconds) = 0;
};

// Processor interrupts masked (CLI) for the guard's lifetime, unmasked (STI) when it ends.
class InterruptsMasked {
 public:
  explicit InterruptsMasked(PcBus& bus) : bus_(bus) { bus_.DisableInterrupts(); }
  ~InterruptsMasked() { bus_.EnableInterrupts(); }
  InterruptsMasked(const InterruptsMasked&) = delete;
  InterruptsMasked& operator=(const InterruptsMasked&) = delete;

 private:
  PcBus& bus_;
};

}  // namespace tovran
