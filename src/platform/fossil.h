// The FOSSIL serial driver functions (interrupt 14h) the door uses, one call each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovran {

constexpr std::uint16_t kFossilSignature = 0x1954;

// Status bits of function 03h.
constexpr std::uint16_t kFossilCarrier = 0x0080;      // AL bit 7
constexpr std::uint16_t kFossilOutputEmpty = 0x4000;  // AH bit 6
constexpr std::uint16_t kFossilOutputRoom = 0x2000;   // AH bit 5
constexpr std::uint16_t kFossilInputReady = 0x0100;   // AH bit 0

class Fossil {
 public:
  virtual ~Fossil() = default;

  // port is the FOSSIL port number: COM number minus 1. A port the driver has not
  // initialised is a line without a caller: what is sent there is lost and nothing comes in.

  // 00h: sets rate and framing from a line code; does nothing on a port it cannot set.
  virtual void SetRateLine(std::uint8_t port, std::uint8_t lineCode) = 0;
  // 01h: waits for room and sends the byte; a byte the line will not take is lost.
  virtual void Send(std::uint8_t port, std::uint8_t byte) = 0;
  // 02h: waits for a byte; 0 when the line loses its caller first.
  virtual std::uint8_t Receive(std::uint8_t port) = 0;
  // 03h: AH:AL, the kFossil* bits; no carrier bit when there is no line.
  virtual std::uint16_t Status(std::uint8_t port) = 0;
  // 04h: 1954h when the port is the driver's now; anything else when it is not.
  virtual std::uint16_t Initialize(std::uint8_t port) = 0;
  // 05h: gives the port back; does nothing on a port that is not open.
  virtual void Release(std::uint8_t port) = 0;
  // 08h: waits until what was sent has left; what cannot leave is dropped.
  virtual void FlushOutput(std::uint8_t port) = 0;
  // 0Ah: drops what came in and was not taken; does nothing without a line.
  virtual void PurgeInput(std::uint8_t port) = 0;
  // 0Ch: the next byte without taking it; FFFFh when nothing came or there is no line.
  virtual std::uint16_t Peek(std::uint8_t port) = 0;
  // 0Fh: the flow control mode bits; does nothing on a port without a line.
  virtual void FlowControl(std::uint8_t port, std::uint8_t mode) = 0;
  // 19h, write block: sends the bytes in order, as Send of each would, and returns how many
  // were taken; 0 on a port without a line.
  virtual std::size_t WriteBlock(std::uint8_t port, const std::uint8_t* bytes,
                                 std::size_t count) = 0;
  // Why the last Initialize found no line, in words for the SysOp; empty when it found one
  // or had none to look for.
  virtual std::string LastProblem() const = 0;
  // The host line behind an initialised port (a device path or "fd:N"), for the SysOp's log;
  // empty when none is open there.
  virtual std::string LineName(std::uint8_t port) const = 0;
};

}  // namespace tovran
