// The serial port interface: the Com* calls, each passed once to the implementation ComOpen
// chose.
#include "serial/serial.h"

#include <algorithm>

#include "serial/fossil_port.h"
#include "serial/uart.h"

namespace tovran {
namespace {

// A port neither the FOSSIL nor the UART driver has open: no carrier, nothing in, room for
// everything out, and what is written goes nowhere.
class ClosedComPort final : public ComPort {
 public:
  void Close(SerialPort&) const override {}
  void SetBaud(SerialPort&, std::uint16_t) const override {}
  void SetLine(SerialPort&, std::uint8_t, std::uint8_t) const override {}
  bool Carrier(SerialPort&) const override { return false; }
  bool TxRoom(SerialPort&) const override { return true; }
  void WriteChar(SerialPort&, std::uint8_t) const override {}
  void WriteBlock(SerialPort&, std::string_view) const override {}
  std::uint8_t ReadChar(SerialPort&) const override { return 0; }
  bool InputEmpty(SerialPort&) const override { return true; }
  ComLineState LineState(SerialPort&) const override { return {}; }
  bool OutputEmpty(SerialPort&) const override { return true; }
  void PurgeInput(SerialPort&) const override {}
  void PurgeOutput(SerialPort&) const override {}
  void HoldForChild(SerialPort&) const override {}
  void ReleaseAfterChild(SerialPort&) const override {}
};

const ClosedComPort kClosedComPort;
const FossilComPort kFossilComPort;
const UartComPort kUartComPort;

// The FOSSIL, when it took the port, is used in preference to the UART driver.
const ComPort& ChosenBackend(const SerialPort& port) {
  if (port.fossil.FossilActive && port.platform && port.platform->fossil) return kFossilComPort;
  if (port.uart.UartOpen) return kUartComPort;
  return kClosedComPort;
}

void SetBackend(SerialPort& port) {
  port.backend = &ChosenBackend(port);
}

const ComPort& Backend(const SerialPort& port) {
  return port.backend ? *port.backend : kClosedComPort;
}

// The calls a scan makes several times per file go straight to the FOSSIL's when it has the
// port: the same call, without the indirect one.
bool FossilHasPort(const SerialPort& port) {
  return port.backend == &kFossilComPort;
}

}  // namespace

void ComStartup(SerialPort& port, Platform& platform) {
  port.platform = &platform;
}

void ComExitAction(SerialPort& port) {
  ComClose(port);
}

void ComOpen(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result, bool tryFossil) {
  if (!port.fossil.FossilActive && tryFossil) FossilComPort::Open(port, comNumber);
  if (!port.fossil.FossilActive) UartComPort::Open(port, comNumber, result);
  SetBackend(port);
}

void ComClose(SerialPort& port) {
  ComGather(port, false);
  Backend(port).Close(port);
  SetBackend(port);
}

void ComSetBaud(SerialPort& port, std::uint16_t rate) {
  ComSendGathered(port);
  Backend(port).SetBaud(port, rate);
}

void ComSetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits) {
  ComSendGathered(port);
  Backend(port).SetLine(port, kind, stopBits);
}

bool ComCarrier(SerialPort& port) {
  if (FossilHasPort(port)) return kFossilComPort.Carrier(port);
  return Backend(port).Carrier(port);
}

bool ComTxRoom(SerialPort& port) {
  if (FossilHasPort(port)) return kFossilComPort.TxRoom(port);
  return Backend(port).TxRoom(port);
}

namespace {

// Only the FOSSIL's output is gathered: the UART driver paces every byte into its small ring.
bool Gathers(const SerialPort& port) {
  return port.gathering && FossilHasPort(port);
}

}  // namespace

void ComWriteChar(SerialPort& port, std::uint8_t byte) {
  if (Gathers(port)) {
    port.gathered[port.gatheredCount++] = static_cast<char>(byte);
    if (port.gatheredCount >= kGatherBytes) ComSendGathered(port);
    return;
  }
  Backend(port).WriteChar(port, byte);
}

namespace {

// What ComWriteText does with text the gather buffer does not simply take.
[[gnu::noinline]] void WriteTextOut(SerialPort& port, std::string_view text) {
  if (Gathers(port)) {
    // Below kGatherBytes there is room for any text of a line (255 bytes); a longer one
    // follows what was gathered.
    if (text.size() > port.gathered.size() - port.gatheredCount) {
      ComSendGathered(port);
      Backend(port).WriteBlock(port, text);
      return;
    }
    std::copy(text.begin(), text.end(), port.gathered.begin() + port.gatheredCount);
    port.gatheredCount += text.size();
    if (port.gatheredCount >= kGatherBytes) ComSendGathered(port);
    return;
  }
  Backend(port).WriteBlock(port, text);
}

}  // namespace

// The scan writes a few bytes per file: text that leaves the gather buffer below kGatherBytes
// is copied there without more ado.
void ComWriteText(SerialPort& port, std::string_view text) {
  if (Gathers(port) && text.size() < kGatherBytes - port.gatheredCount) {
    const std::size_t at = port.gatheredCount;
    port.gatheredCount = at + text.size();
    std::char_traits<char>::copy(port.gathered.data() + at, text.data(), text.size());
    return;
  }
  WriteTextOut(port, text);
}

void ComSendGathered(SerialPort& port) {
  if (port.gatheredCount == 0) return;
  std::size_t count = port.gatheredCount;
  port.gatheredCount = 0;
  Backend(port).WriteBlock(port, std::string_view(port.gathered.data(), count));
}

void ComGather(SerialPort& port, bool on) {
  if (!on) ComSendGathered(port);
  port.gathering = on;
}

std::uint8_t ComReadChar(SerialPort& port) {
  if (FossilHasPort(port)) return kFossilComPort.ReadChar(port);
  return Backend(port).ReadChar(port);
}

bool ComInputEmpty(SerialPort& port) {
  return Backend(port).InputEmpty(port);
}

ComLineState ComAskLine(SerialPort& port) {
  if (FossilHasPort(port)) return kFossilComPort.LineState(port);
  return Backend(port).LineState(port);
}

// Asked while output waits to leave: what was held back is sent first, so it can leave too.
bool ComOutputEmpty(SerialPort& port) {
  ComSendGathered(port);
  return Backend(port).OutputEmpty(port);
}

void ComPurgeInput(SerialPort& port) {
  ComSendGathered(port);
  Backend(port).PurgeInput(port);
}

// What was held back goes out first, as if it had been handed over when written.
void ComPurgeOutput(SerialPort& port) {
  ComSendGathered(port);
  Backend(port).PurgeOutput(port);
}

void ComHoldForChild(SerialPort& port) {
  ComSendGathered(port);
  Backend(port).HoldForChild(port);
}

void ComReleaseAfterChild(SerialPort& port) {
  Backend(port).ReleaseAfterChild(port);
}

}  // namespace tovran
