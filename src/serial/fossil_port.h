// The serial port carried out through a FOSSIL driver (interrupt 14h): each call is one
// FOSSIL function on the port ComOpen handed it.
#pragma once

#include <cstdint>
#include <string_view>

#include "serial/com_port.h"

namespace tovran {

// FOSSIL line codes of function 00h by rate; 0 when the rate has none.
std::uint8_t FossilLineCode(std::uint16_t rate);

class FossilComPort final : public ComPort {
 public:
  // Asks the platform's FOSSIL, if there is one, to take COM comNumber; on its signature the
  // port is the FOSSIL's (FossilState::FossilActive) with hardware flow control on.
  static void Open(SerialPort& port, std::uint16_t comNumber);

  void Close(SerialPort& port) const override;
  void SetBaud(SerialPort& port, std::uint16_t rate) const override;
  void SetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits) const override;
  bool Carrier(SerialPort& port) const override;
  bool TxRoom(SerialPort& port) const override;
  void WriteChar(SerialPort& port, std::uint8_t byte) const override;
  // Function 19h, write block.
  void WriteBlock(SerialPort& port, std::string_view bytes) const override;
  std::uint8_t ReadChar(SerialPort& port) const override;
  bool InputEmpty(SerialPort& port) const override;
  // One function 03h: its status word carries both (AL bit 7, AH bit 0).
  ComLineState LineState(SerialPort& port) const override;
  bool OutputEmpty(SerialPort& port) const override;
  void PurgeInput(SerialPort& port) const override;
  void PurgeOutput(SerialPort& port) const override;
  // A child program drives the FOSSIL's line itself: nothing to hold or give back.
  void HoldForChild(SerialPort& port) const override;
  void ReleaseAfterChild(SerialPort& port) const override;

 private:
  // Only reached once Open found the FOSSIL.
  static Fossil& FossilOf(SerialPort& port) { return *port.platform->fossil; }
};

// The calls a scan makes several times per file are here, so that the serial layer's call of
// them is the FOSSIL's call itself.

inline bool FossilComPort::Carrier(SerialPort& port) const {
  return (FossilOf(port).Status(port.fossil.FossilPort) & kFossilCarrier) != 0;
}

// Function 01h waits for room itself.
inline bool FossilComPort::TxRoom(SerialPort&) const {
  return true;
}

inline bool FossilComPort::InputEmpty(SerialPort& port) const {
  return FossilOf(port).Peek(port.fossil.FossilPort) == 0xFFFF;
}

inline std::uint8_t FossilComPort::ReadChar(SerialPort& port) const {
  if (InputEmpty(port)) return 0;
  return FossilOf(port).Receive(port.fossil.FossilPort);
}

inline ComLineState FossilComPort::LineState(SerialPort& port) const {
  const std::uint16_t status = FossilOf(port).Status(port.fossil.FossilPort);
  return {(status & kFossilCarrier) != 0, (status & kFossilInputReady) != 0};
}

}  // namespace tovran
