// The door's own interrupt-driven driver for an 8250-compatible UART on COM1 to COM4: a
// 5120-byte receive ring filled and a 16-byte transmit ring emptied by ComInterruptHandler.
// Every foreground change of a ring or read-modify-write of IER, LCR, MCR or the PIC mask runs
// with processor interrupts masked (InterruptsMasked).
#include "serial/uart.h"

#include "platform/pc_bus.h"
#include "platform/services.h"

namespace tovran {
namespace {

struct CommPort {
  std::uint16_t base;
  std::uint8_t vector;
  std::uint8_t irq;
};

// Indexed by COM number minus 1.
constexpr CommPort kCommPortTable[4] = {
    {0x3F8, 0x0C, 4}, {0x2F8, 0x0B, 3}, {0x3E8, 0x0C, 4}, {0x2E8, 0x0B, 3}};

constexpr std::uint16_t kPicCommand = 0x20;
constexpr std::uint16_t kPicMask = 0x21;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

constexpr std::uint8_t kIerReceived = 0x01;
constexpr std::uint8_t kIerTransmit = 0x02;
constexpr std::uint8_t kLcrDivisorLatch = 0x80;
constexpr std::uint8_t kLcrBreak = 0x40;
constexpr std::uint8_t kLsrThrEmpty = 0x20;
constexpr std::uint8_t kLsrTransmitterEmpty = 0x40;
constexpr std::uint8_t kMsrCarrier = 0x80;

// LCR bits 0 to 5 of each ComSetLine kind.
constexpr std::uint8_t kLineKinds[5] = {0x03, 0x1A, 0x0A, 0x3A, 0x2A};

PcBus& Bus(SerialPort& port) {
  return *port.platform->bus;
}

std::uint16_t Next(std::uint16_t slot, std::uint16_t size) {
  return slot == size ? 1 : static_cast<std::uint16_t>(slot + 1);
}

// How long the transmitter may take to run dry before a child takes the line or the port is
// closed: the 16 bytes of the ring take half a second at 300 bits per second.
constexpr int kDrainWaitMs = 10;
constexpr int kDrainWaits = 100;

bool StopRequested(SerialPort& port) {
  return port.platform && port.platform->process && port.platform->process->StopRequested();
}

}  // namespace

// Lets the last bytes leave the wire: until the ring and the UART are empty, the carrier is
// gone, the door is asked to stop, or the time is up, as a wait for a key would end.
void UartComPort::Drain(SerialPort& port) const {
  PcBus& bus = Bus(port);
  for (int i = 0; i < kDrainWaits; ++i) {
    if (OutputEmpty(port) && (bus.In(port.uart.lsrPort) & kLsrTransmitterEmpty)) return;
    if (!Carrier(port) || StopRequested(port)) return;
    bus.Halt(kDrainWaitMs);
  }
}

void UartComPort::Open(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result) {
  if (port.uart.UartOpen) {
    result = kComAlreadyOpen;
    return;
  }
  if (comNumber < 1 || comNumber > 4) {
    result = kComBadPort;
    return;
  }
  // Without a bus to reach there is no UART at any address.
  if (!port.platform || !port.platform->bus) {
    result = kComNoUart;
    return;
  }
  PcBus& bus = Bus(port);
  const CommPort& entry = kCommPortTable[comNumber - 1];
  port.uart.dataPort = entry.base;
  port.uart.ierPort = static_cast<std::uint16_t>(entry.base + 1);
  port.uart.iirPort = static_cast<std::uint16_t>(entry.base + 2);
  port.uart.lcrPort = static_cast<std::uint16_t>(entry.base + 3);
  port.uart.mcrPort = static_cast<std::uint16_t>(entry.base + 4);
  port.uart.lsrPort = static_cast<std::uint16_t>(entry.base + 5);
  port.uart.msrPort = static_cast<std::uint16_t>(entry.base + 6);
  port.uart.scratchPort = static_cast<std::uint16_t>(entry.base + 7);
  port.uart.IrqMask = static_cast<std::uint8_t>(1 << entry.irq);
  port.uart.vectorNumber = entry.vector;

  // A UART answers when its interrupt enable register holds the 0 written to it.
  port.uart.savedIer = bus.In(port.uart.ierPort);
  bus.Out(port.uart.ierPort, 0);
  if (bus.In(port.uart.ierPort) != 0) {
    result = kComNoUart;
    return;
  }
  result = kComOpened;

  {
    // The line must not interrupt while it is being set up.
    InterruptsMasked masked(bus);
    port.uart.savedPicMask = bus.In(kPicMask);
    bus.Out(kPicMask, port.uart.savedPicMask | port.uart.IrqMask);
  }

  const UartComPort uart;
  uart.PurgeOutput(port);
  uart.PurgeInput(port);

  port.uart.savedVector = bus.GetVector(port.uart.vectorNumber);
  bus.SetVector(port.uart.vectorNumber, {&ComInterruptHandler, &port});
  port.uart.UartOpen = true;

  // 8 data bits, no parity, one stop bit, divisor latch off; the rate is ComSetBaud's.
  bus.Out(port.uart.lcrPort, 0x03);

  {
    // DTR stays as the BBS left it; RTS on, OUT2 on so the interrupt reaches the PIC.
    InterruptsMasked masked(bus);
    port.uart.savedMcr = bus.In(port.uart.mcrPort);
    bus.Out(port.uart.mcrPort, static_cast<std::uint8_t>((port.uart.savedMcr & 0x01) | 0x0A));
  }

  bus.Out(port.uart.ierPort, kIerReceived);

  InterruptsMasked masked(bus);
  bus.Out(kPicMask, static_cast<std::uint8_t>(bus.In(kPicMask) & ~port.uart.IrqMask));
}

void UartComPort::Close(SerialPort& port) const {
  PcBus& bus = Bus(port);
  // What the door said last ("Quit to BBS", the colour reset) reaches the caller before the
  // UART is handed back; a line that has gone, or a stop, does not wait for it.
  Drain(port);
  port.uart.UartOpen = false;
  bus.Out(port.uart.mcrPort, port.uart.savedMcr);
  bus.Out(port.uart.ierPort, port.uart.savedIer);
  {
    // Only this line's bit of the PIC mask goes back to what it was.
    InterruptsMasked masked(bus);
    std::uint8_t mask = static_cast<std::uint8_t>(bus.In(kPicMask) & ~port.uart.IrqMask);
    bus.Out(kPicMask,
            static_cast<std::uint8_t>(mask | (port.uart.savedPicMask & port.uart.IrqMask)));
  }
  bus.SetVector(port.uart.vectorNumber, port.uart.savedVector);
}

void UartComPort::SetBaud(SerialPort& port, std::uint16_t rate) const {
  PcBus& bus = Bus(port);
  if (rate < 2) rate = 2;
  auto divisor = static_cast<std::uint16_t>(115200 / rate);
  InterruptsMasked masked(bus);
  std::uint8_t lcr = bus.In(port.uart.lcrPort);
  bus.Out(port.uart.lcrPort, lcr | kLcrDivisorLatch);
  bus.Out(port.uart.dataPort, static_cast<std::uint8_t>(divisor & 0xFF));
  bus.Out(port.uart.ierPort, static_cast<std::uint8_t>(divisor >> 8));
  bus.Out(port.uart.lcrPort, static_cast<std::uint8_t>(lcr & ~kLcrDivisorLatch));
}

void UartComPort::SetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits) const {
  // A kind the table does not know leaves the line as it is.
  if (kind >= sizeof kLineKinds) return;
  std::uint8_t value = kLineKinds[kind];
  if (stopBits == 2) value |= 0x04;
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  // Keeps the break bit; the divisor latch bit goes off.
  bus.Out(port.uart.lcrPort,
          static_cast<std::uint8_t>((bus.In(port.uart.lcrPort) & kLcrBreak) | value));
}

bool UartComPort::Carrier(SerialPort& port) const {
  return (Bus(port).In(port.uart.msrPort) & kMsrCarrier) != 0;
}

// The counts are looked at with interrupts masked; unmasking afterwards lets a pending
// interrupt in, as the STI after such a look does on the PC.
bool UartComPort::TxRoom(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  return port.uart.transmitCount < kTransmitRingSize;
}

bool UartComPort::InputEmpty(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  return port.uart.receiveCount == 0;
}

ComLineState UartComPort::LineState(SerialPort& port) const {
  const bool carrier = Carrier(port);
  return {carrier, !InputEmpty(port)};
}

bool UartComPort::OutputEmpty(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  return port.uart.transmitCount == 0;
}

void UartComPort::WriteChar(SerialPort& port, std::uint8_t byte) const {
  PcBus& bus = Bus(port);
  // The handler makes room one byte per transmitter interrupt; the processor halts until the
  // next interrupt instead of spinning.
  while (!TxRoom(port)) bus.Halt(kIdleWaitMs);
  InterruptsMasked masked(bus);
  port.uart.transmitRing[port.uart.transmitHead] = byte;
  port.uart.transmitHead = Next(port.uart.transmitHead, kTransmitRingSize);
  ++port.uart.transmitCount;
  // The transmitter-empty interrupt that follows starts the sending.
  bus.Out(port.uart.ierPort, static_cast<std::uint8_t>(bus.In(port.uart.ierPort) | kIerTransmit));
}

void UartComPort::WriteBlock(SerialPort& port, std::string_view bytes) const {
  for (char c : bytes) WriteChar(port, static_cast<std::uint8_t>(c));
}

std::uint8_t UartComPort::ReadChar(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  if (port.uart.receiveCount == 0) return 0;
  std::uint8_t byte = port.uart.receiveRing[port.uart.receiveTail];
  port.uart.receiveTail = Next(port.uart.receiveTail, kReceiveRingSize);
  --port.uart.receiveCount;
  return byte;
}

void UartComPort::PurgeInput(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  port.uart.receiveCount = 0;
  port.uart.receiveHead = port.uart.receiveTail = 1;
}

void UartComPort::PurgeOutput(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  port.uart.transmitCount = 0;
  port.uart.transmitHead = port.uart.transmitTail = 1;
}

void ComInterruptHandler(void* context) {
  SerialPort& port = *static_cast<SerialPort*>(context);
  PcBus& bus = Bus(port);
  for (;;) {
    std::uint8_t iir = bus.In(port.uart.iirPort);
    if (iir & 0x01) {
      bus.Out(kPicCommand, kEndOfInterrupt);
      return;
    }
    // Only bits 1 and 2 name the source, so FIFO flags an earlier program left set in the
    // upper bits do no harm.
    switch ((iir >> 1) & 0x03) {
      case 2: {
        std::uint8_t byte = bus.In(port.uart.dataPort);
        if (port.uart.receiveCount < kReceiveRingSize) {
          port.uart.receiveRing[port.uart.receiveHead] = byte;
          port.uart.receiveHead = Next(port.uart.receiveHead, kReceiveRingSize);
          ++port.uart.receiveCount;
        }
        break;
      }
      case 1:
        if (port.uart.transmitCount == 0) {
          bus.Out(port.uart.ierPort,
                  static_cast<std::uint8_t>(bus.In(port.uart.ierPort) & ~kIerTransmit));
        } else if (bus.In(port.uart.lsrPort) & kLsrThrEmpty) {
          bus.Out(port.uart.dataPort, port.uart.transmitRing[port.uart.transmitTail]);
          port.uart.transmitTail = Next(port.uart.transmitTail, kTransmitRingSize);
          --port.uart.transmitCount;
        }
        break;
      case 0:
        bus.In(port.uart.msrPort);
        break;
      default:
        bus.In(port.uart.lsrPort);
        break;
    }
  }
}

void UartComPort::HoldForChild(SerialPort& port) const {
  PcBus& bus = Bus(port);
  // The last bytes leave the wire before the child takes the line over.
  Drain(port);
  InterruptsMasked masked(bus);
  bus.Out(kPicMask, static_cast<std::uint8_t>(bus.In(kPicMask) | port.uart.IrqMask));
}

void UartComPort::ReleaseAfterChild(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  bus.Out(kPicMask, static_cast<std::uint8_t>(bus.In(kPicMask) & ~port.uart.IrqMask));
}

}  // namespace tovran
