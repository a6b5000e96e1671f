// The serial port interface: the FOSSIL path, and the dispatch to the UART driver.
#include "serial/serial.h"

#include "serial/uart.h"

namespace tovran {
namespace {

Fossil* FossilOf(SerialPort& port) {
  return port.platform ? port.platform->fossil : nullptr;
}

bool UsingFossil(SerialPort& port) { return port.FossilActive && FossilOf(port); }

}  // namespace

std::uint8_t FossilLineCode(std::uint16_t rate) {
  switch (rate) {
    case 300: return 0x43;
    case 600: return 0x63;
    case 1200: return 0x83;
    case 2400: return 0xA3;
    case 4800: return 0xC3;
    case 9600: return 0xE3;
    case 19200: return 0x03;
    case 38400: return 0x23;
    default: return 0;
  }
}

void ComStartup(SerialPort& port, Platform& platform) {
  port.platform = &platform;
  port.startedUp = true;
}

void ComExitAction(SerialPort& port) { ComClose(port); }

void ComOpen(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result, bool tryFossil) {
  Fossil* fossil = FossilOf(port);
  if (!port.FossilActive && tryFossil && fossil) {
    port.FossilPort = static_cast<std::uint8_t>((comNumber - 1) & 0xFF);
    if (fossil->Initialize(port.FossilPort) == kFossilSignature) {
      port.FossilActive = true;
      fossil->FlowControl(port.FossilPort, 0xF0);
    }
  }
  if (port.FossilActive) return;
  UartOpen(port, comNumber, result);
}

void ComClose(SerialPort& port) {
  ComGather(port, false);
  if (UsingFossil(port)) {
    port.FossilActive = false;
    FossilOf(port)->Release(port.FossilPort);
    return;
  }
  if (port.UartOpen) UartClose(port);
}

void ComSetBaud(SerialPort& port, std::uint16_t rate) {
  ComSendGathered(port);
  if (UsingFossil(port)) {
    // A rate without a line code of its own is left as the FOSSIL has it.
    if (std::uint8_t code = FossilLineCode(rate)) FossilOf(port)->SetRateLine(port.FossilPort, code);
    return;
  }
  if (port.UartOpen) UartSetBaud(port, rate);
}

void ComSetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits) {
  ComSendGathered(port);
  if (!UsingFossil(port) && port.UartOpen) UartSetLine(port, kind, stopBits);
}

bool ComCarrier(SerialPort& port) {
  if (UsingFossil(port)) return (FossilOf(port)->Status(port.FossilPort) & kFossilCarrier) != 0;
  return port.UartOpen && UartCarrier(port);
}

bool ComTxRoom(SerialPort& port) {
  if (UsingFossil(port)) return true;
  return !port.UartOpen || UartTxRoom(port);
}

void ComWriteChar(SerialPort& port, std::uint8_t byte) {
  if (UsingFossil(port)) {
    if (port.gathering) {
      port.gathered.push_back(static_cast<char>(byte));
      if (port.gathered.size() >= kGatherBytes) ComSendGathered(port);
      return;
    }
    FossilOf(port)->Send(port.FossilPort, byte);
    return;
  }
  if (port.UartOpen) UartWriteChar(port, byte);
}

void ComWriteText(SerialPort& port, std::string_view text) {
  if (UsingFossil(port)) {
    if (port.gathering) {
      port.gathered.append(text);
      if (port.gathered.size() >= kGatherBytes) ComSendGathered(port);
    } else if (!text.empty()) {
      FossilOf(port)->WriteBlock(port.FossilPort, reinterpret_cast<const std::uint8_t*>(text.data()),
                                 text.size());
    }
    return;
  }
  for (char c : text) ComWriteChar(port, static_cast<std::uint8_t>(c));
}

void ComSendGathered(SerialPort& port) {
  if (port.gathered.empty()) return;
  if (UsingFossil(port)) {
    FossilOf(port)->WriteBlock(port.FossilPort,
                               reinterpret_cast<const std::uint8_t*>(port.gathered.data()),
                               port.gathered.size());
  }
  port.gathered.clear();
}

void ComGather(SerialPort& port, bool on) {
  if (!on) ComSendGathered(port);
  if (on && port.gathered.capacity() < kGatherBytes + 256) port.gathered.reserve(kGatherBytes + 256);
  port.gathering = on;
}

std::uint8_t ComReadChar(SerialPort& port) {
  if (UsingFossil(port)) {
    if (ComInputEmpty(port)) return 0;
    return FossilOf(port)->Receive(port.FossilPort);
  }
  return port.UartOpen ? UartReadChar(port) : 0;
}

bool ComInputEmpty(SerialPort& port) {
  if (UsingFossil(port)) return FossilOf(port)->Peek(port.FossilPort) == 0xFFFF;
  return !port.UartOpen || UartInputEmpty(port);
}

bool ComOutputEmpty(SerialPort& port) {
  if (!port.gathered.empty()) return false;
  if (UsingFossil(port))
    return (FossilOf(port)->Status(port.FossilPort) & kFossilOutputEmpty) != 0;
  return !port.UartOpen || UartOutputEmpty(port);
}

void ComPurgeInput(SerialPort& port) {
  ComSendGathered(port);
  if (UsingFossil(port)) {
    FossilOf(port)->PurgeInput(port.FossilPort);
    return;
  }
  if (port.UartOpen) UartPurgeInput(port);
}

void ComPurgeOutput(SerialPort& port) {
  // What was held back goes out first, as if it had been handed over when written.
  ComSendGathered(port);
  if (UsingFossil(port)) {
    FossilOf(port)->FlushOutput(port.FossilPort);
    return;
  }
  if (port.UartOpen) UartPurgeOutput(port);
}

}  // namespace tovran
