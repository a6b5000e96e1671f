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

// What a driver that answers a quiet line's Status and Peek from its last look publishes of
// that look, so a caller asking many times in a row reads the answer without a call. Each
// answer taken from it counts as one the driver gave (callsLeft); when none are left, or the
// driver withdrew the look (port -1), the driver is asked.
struct FossilQuietLook {
  int port = -1;
  bool statusKnown = false;  // Status would answer status
  std::uint16_t status = 0;
  bool inputEmpty = false;  // Peek would answer FFFFh
  int callsLeft = 0;
};

class Fossil {
 public:
  virtual ~Fossil() = default;
  // Status's answer from the driver's last look, without asking it; false when it must be
  // asked.
  bool QuietStatus(std::uint8_t port, std::uint16_t& status) {
    if (quiet_.port != port || !quiet_.statusKnown || quiet_.callsLeft <= 0) return false;
    --quiet_.callsLeft;
    status = quiet_.status;
    return true;
  }
  // True when Peek would answer FFFFh (nothing came) by the driver's last look.
  bool QuietInputEmpty(std::uint8_t port) {
    if (quiet_.port != port || !quiet_.inputEmpty || quiet_.callsLeft <= 0) return false;
    --quiet_.callsLeft;
    return true;
  }

  // port is the FOSSIL port number: COM number minus 1.
  virtual void SetRateLine(std::uint8_t port, std::uint8_t lineCode) = 0;  // 00h
  virtual void Send(std::uint8_t port, std::uint8_t byte) = 0;             // 01h, waits for room
  virtual std::uint8_t Receive(std::uint8_t port) = 0;                     // 02h, waits for a byte
  virtual std::uint16_t Status(std::uint8_t port) = 0;                     // 03h, AH:AL
  virtual std::uint16_t Initialize(std::uint8_t port) = 0;                 // 04h, 1954h = present
  virtual void Release(std::uint8_t port) = 0;                             // 05h
  virtual void FlushOutput(std::uint8_t port) = 0;                         // 08h, waits until sent
  virtual void PurgeInput(std::uint8_t port) = 0;                          // 0Ah
  virtual std::uint16_t Peek(std::uint8_t port) = 0;                       // 0Ch, FFFFh = nothing
  virtual void FlowControl(std::uint8_t port, std::uint8_t mode) = 0;      // 0Fh
  // Why the last Initialize found no line, in words for the SysOp; empty when it found one
  // or had none to look for.
  virtual std::string LastProblem() const { return ""; }
  // The host line behind an initialised port (a device path or "fd:N"), for the SysOp's log;
  // empty when none is open there.
  virtual std::string LineName(std::uint8_t port) const {
    (void)port;
    return "";
  }
  // 19h, write block: sends the bytes in order, as Send of each would, and returns how many
  // were taken. A driver with a faster way to hand over a block overrides it.
  virtual std::size_t WriteBlock(std::uint8_t port, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Send(port, bytes[i]);
    return count;
  }

 protected:
  // Left unpublished (port -1) by a driver that asks the line every time.
  FossilQuietLook quiet_;
};

}  // namespace tovran
