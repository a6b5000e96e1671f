// The door's byte-level serial port as its two drivers see it: the interface each carries out
// (through a FOSSIL driver or the door's own interrupt-driven 8250 UART driver) and the state
// each keeps of its own in the one SerialPort of the door.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace tovran {

constexpr std::uint16_t kReceiveRingSize = 5120;
constexpr std::uint16_t kTransmitRingSize = 16;

// Result codes of ComOpen for the UART driver.
enum ComOpenResult : std::uint16_t {
  kComOpened = 0,
  kComBadPort = 1,
  kComNoUart = 2,
  kComAlreadyOpen = 3,
};

struct SerialPort;

// The carrier and whether a received byte waits, asked at once by a poll that wants both: what
// Carrier and !InputEmpty answer at that moment.
struct ComLineState {
  bool carrier = false;
  bool inputWaiting = false;
};

// What a port does, carried out once by the FOSSIL backend (FossilComPort) and once by the
// door's own UART driver (UartComPort). Both keep their state in the SerialPort they are
// handed, so the implementations themselves hold nothing; ComOpen picks one.
class ComPort {
 public:
  virtual void Close(SerialPort& port) const = 0;
  virtual void SetBaud(SerialPort& port, std::uint16_t rate) const = 0;
  virtual void SetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits) const = 0;
  virtual bool Carrier(SerialPort& port) const = 0;
  virtual bool TxRoom(SerialPort& port) const = 0;
  virtual void WriteChar(SerialPort& port, std::uint8_t byte) const = 0;
  // The bytes in order, as WriteChar of each would send them.
  virtual void WriteBlock(SerialPort& port, std::string_view bytes) const = 0;
  // 0 when nothing has come in.
  virtual std::uint8_t ReadChar(SerialPort& port) const = 0;
  virtual bool InputEmpty(SerialPort& port) const = 0;
  virtual ComLineState LineState(SerialPort& port) const = 0;
  virtual bool OutputEmpty(SerialPort& port) const = 0;
  virtual void PurgeInput(SerialPort& port) const = 0;
  virtual void PurgeOutput(SerialPort& port) const = 0;
  virtual void HoldForChild(SerialPort& port) const = 0;
  virtual void ReleaseAfterChild(SerialPort& port) const = 0;

 protected:
  ~ComPort() = default;
};

// The UART driver's: its registers, what it found there and gives back, and its rings.
struct UartState {
  bool UartOpen = false;

  // UART registers: base + 0 data ... base + 7 scratch.
  std::uint16_t dataPort = 0, ierPort = 0, iirPort = 0, lcrPort = 0, mcrPort = 0, lsrPort = 0,
                msrPort = 0, scratchPort = 0;
  std::uint8_t IrqMask = 0;
  std::uint8_t vectorNumber = 0;
  std::uint8_t savedIer = 0, savedMcr = 0, savedPicMask = 0;
  InterruptVector savedVector{};

  // Rings with slots numbered from 1, as the driver counts them.
  std::array<std::uint8_t, kReceiveRingSize + 1> receiveRing{};
  std::uint16_t receiveHead = 1, receiveTail = 1, receiveCount = 0;
  std::array<std::uint8_t, kTransmitRingSize + 1> transmitRing{};
  std::uint16_t transmitHead = 1, transmitTail = 1, transmitCount = 0;
};

// The FOSSIL backend's: whether the FOSSIL took the port, and under which number.
struct FossilState {
  bool FossilActive = false;
  std::uint8_t FossilPort = 0;
};

// The driver's state; one per door.
struct SerialPort {
  // The implementation the Com* calls go through: the FOSSIL, the UART driver, or the closed
  // port's when neither is open.
  const ComPort* backend = nullptr;

  Platform* platform = nullptr;

  UartState uart;
  FossilState fossil;

  // Output for the caller held back while the door gathers it (the area scan writes a few
  // bytes per file), sent through the FOSSIL as one block.
  static constexpr std::size_t kGatherRoom = 4096 + 256;
  std::array<char, kGatherRoom> gathered{};
  std::size_t gatheredCount = 0;
  bool gathering = false;
};

}  // namespace tovran
