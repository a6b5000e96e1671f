// The serial port through a FOSSIL driver.
#include "serial/fossil_port.h"

namespace tovran {
std::uint8_t FossilLineCode(std::uint16_t rate) {
  switch (rate) {
    case 300:
      return 0x43;
    case 600:
      return 0x63;
    case 1200:
      return 0x83;
    case 2400:
      return 0xA3;
    case 4800:
      return 0xC3;
    case 9600:
      return 0xE3;
    case 19200:
      return 0x03;
    case 38400:
      return 0x23;
    default:
      return 0;
  }
}

void FossilComPort::Open(SerialPort& port, std::uint16_t comNumber) {
  Fossil* fossil = port.platform ? port.platform->fossil : nullptr;
  if (!fossil) return;
  port.fossil.FossilPort = static_cast<std::uint8_t>((comNumber - 1) & 0xFF);
  if (fossil->Initialize(port.fossil.FossilPort) == kFossilSignature) {
    port.fossil.FossilActive = true;
    fossil->FlowControl(port.fossil.FossilPort, 0xF0);
  }
}

void FossilComPort::Close(SerialPort& port) const {
  port.fossil.FossilActive = false;
  FossilOf(port).Release(port.fossil.FossilPort);
}

void FossilComPort::SetBaud(SerialPort& port, std::uint16_t rate) const {
  // A rate without a line code of its own is left as the FOSSIL has it.
  if (std::uint8_t code = FossilLineCode(rate))
    FossilOf(port).SetRateLine(port.fossil.FossilPort, code);
}

// The framing goes with the rate in function 00h's line code.
void FossilComPort::SetLine(SerialPort&, std::uint8_t, std::uint8_t) const {}

void FossilComPort::WriteChar(SerialPort& port, std::uint8_t byte) const {
  FossilOf(port).Send(port.fossil.FossilPort, byte);
}

void FossilComPort::WriteBlock(SerialPort& port, std::string_view bytes) const {
  if (bytes.empty()) return;
  FossilOf(port).WriteBlock(port.fossil.FossilPort,
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool FossilComPort::OutputEmpty(SerialPort& port) const {
  return (FossilOf(port).Status(port.fossil.FossilPort) & kFossilOutputEmpty) != 0;
}

void FossilComPort::PurgeInput(SerialPort& port) const {
  FossilOf(port).PurgeInput(port.fossil.FossilPort);
}

void FossilComPort::PurgeOutput(SerialPort& port) const {
  FossilOf(port).FlushOutput(port.fossil.FossilPort);
}

void FossilComPort::HoldForChild(SerialPort&) const {}

void FossilComPort::ReleaseAfterChild(SerialPort&) const {}

}  // namespace tovran
