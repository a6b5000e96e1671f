// The door's byte-level serial port: one interface, carried out through a FOSSIL driver or
// through the door's own interrupt-driven 8250 UART driver, chosen when the port is opened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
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
  // The bytes in order, as WriteChar of each would send them; a driver with a faster way to
  // hand over a block overrides it.
  virtual void WriteBlock(SerialPort& port, std::string_view bytes) const {
    for (char c : bytes) WriteChar(port, static_cast<std::uint8_t>(c));
  }
  // 0 when nothing has come in.
  virtual std::uint8_t ReadChar(SerialPort& port) const = 0;
  virtual bool InputEmpty(SerialPort& port) const = 0;
  virtual bool OutputEmpty(SerialPort& port) const = 0;
  virtual void PurgeInput(SerialPort& port) const = 0;
  virtual void PurgeOutput(SerialPort& port) const = 0;
  virtual void HoldForChild(SerialPort& port) const = 0;
  virtual void ReleaseAfterChild(SerialPort& port) const = 0;

 protected:
  ~ComPort() = default;
};

// The driver's state; one per door.
struct SerialPort {
  // The implementation the Com* calls go through: the FOSSIL, the UART driver, or the closed
  // port's when neither is open.
  const ComPort* backend = nullptr;
  // The FOSSIL when the backend is the FOSSIL's (null otherwise): its answers from its last
  // look at a quiet line are read without a call, since a scan asks for the carrier and the
  // input several times per file.
  Fossil* quietFossil = nullptr;

  Platform* platform = nullptr;

  bool UartOpen = false;
  bool FossilActive = false;
  std::uint8_t FossilPort = 0;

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

  // Output for the caller held back while the door gathers it (the area scan writes a few
  // bytes per file), sent through the FOSSIL as one block.
  static constexpr std::size_t kGatherRoom = 4096 + 256;
  std::array<char, kGatherRoom> gathered{};
  std::size_t gatheredCount = 0;
  bool gathering = false;
};

void ComStartup(SerialPort& port, Platform& platform);
// The exit action ComStartup stands for: gives the port and the hardware back.
void ComExitAction(SerialPort& port);
void ComOpen(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result, bool tryFossil);
void ComClose(SerialPort& port);
void ComSetBaud(SerialPort& port, std::uint16_t rate);
void ComSetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits);
bool ComCarrier(SerialPort& port);
bool ComTxRoom(SerialPort& port);
void ComWriteChar(SerialPort& port, std::uint8_t byte);
void ComWriteText(SerialPort& port, std::string_view text);
std::uint8_t ComReadChar(SerialPort& port);
bool ComInputEmpty(SerialPort& port);
// What each of those does when the FOSSIL's last look does not answer.
bool ComCarrierAsked(SerialPort& port);
bool ComTxRoomAsked(SerialPort& port);
void ComWriteTextAsked(SerialPort& port, std::string_view text);
std::uint8_t ComReadCharAsked(SerialPort& port);
bool ComInputEmptyAsked(SerialPort& port);
bool ComOutputEmpty(SerialPort& port);
void ComPurgeInput(SerialPort& port);
void ComPurgeOutput(SerialPort& port);
// While on, what is written for the caller through the FOSSIL is gathered and sent in large
// blocks: when kGatherBytes have come, when the line is used in any other way than to write,
// to ask for the carrier or to take a received byte, and when it is turned off. The caller
// gets the same bytes in the same order.
constexpr std::size_t kGatherBytes = 4096;
static_assert(SerialPort::kGatherRoom > kGatherBytes);
void ComGather(SerialPort& port, bool on);
// Sends what has been gathered so far.
void ComSendGathered(SerialPort& port);
// Around a child program that drives the line itself: the UART's interrupt line is masked
// while the child runs and unmasked afterwards. Nothing happens with a FOSSIL.
void ComHoldForChild(SerialPort& port);
void ComReleaseAfterChild(SerialPort& port);
// FOSSIL line codes of function 00h by rate; 0 when the rate has none.
std::uint8_t FossilLineCode(std::uint16_t rate);

inline bool ComCarrier(SerialPort& port) {
  std::uint16_t status;
  if (port.quietFossil && port.quietFossil->QuietStatus(port.FossilPort, status))
    return (status & kFossilCarrier) != 0;
  return ComCarrierAsked(port);
}

// The FOSSIL's function 01h waits for room itself.
inline bool ComTxRoom(SerialPort& port) {
  return port.quietFossil || ComTxRoomAsked(port);
}

inline std::uint8_t ComReadChar(SerialPort& port) {
  if (port.quietFossil && port.quietFossil->QuietInputEmpty(port.FossilPort)) return 0;
  return ComReadCharAsked(port);
}

inline bool ComInputEmpty(SerialPort& port) {
  if (port.quietFossil && port.quietFossil->QuietInputEmpty(port.FossilPort)) return true;
  return ComInputEmptyAsked(port);
}

// Gathered while there is room below kGatherBytes for the text.
inline void ComWriteText(SerialPort& port, std::string_view text) {
  if (port.gathering && port.quietFossil && text.size() < kGatherBytes - port.gatheredCount) {
    std::char_traits<char>::copy(port.gathered.data() + port.gatheredCount, text.data(),
                                 text.size());
    port.gatheredCount += text.size();
    return;
  }
  ComWriteTextAsked(port, text);
}

}  // namespace tovran
