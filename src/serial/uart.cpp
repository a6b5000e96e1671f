// The door's own interrupt-driven driver for an 8250-compatible UART on COM1 to COM4: a
// 5120-byte receive ring filled and a 16-byte transmit ring emptied by ComInterruptHandler.
// Every foreground change of a ring or read-modify-write of IER, LCR, MCR or the PIC mask runs
// with processor interrupts masked (InterruptsMasked).
#include "serial/uart.h"

#include "platform/pc_bus.h"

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

// How long the transmitter may take to run dry before a child takes the line.
constexpr int kDrainWaitMs = 10;
constexpr int kDrainWaits = 100;

}  // namespace

void UartComPort::Open(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result) {
  if (port.UartOpen) {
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
  port.dataPort = entry.base;
  port.ierPort = static_cast<std::uint16_t>(entry.base + 1);
  port.iirPort = static_cast<std::uint16_t>(entry.base + 2);
  port.lcrPort = static_cast<std::uint16_t>(entry.base + 3);
  port.mcrPort = static_cast<std::uint16_t>(entry.base + 4);
  port.lsrPort = static_cast<std::uint16_t>(entry.base + 5);
  port.msrPort = static_cast<std::uint16_t>(entry.base + 6);
  port.scratchPort = static_cast<std::uint16_t>(entry.base + 7);
  port.IrqMask = static_cast<std::uint8_t>(1 << entry.irq);
  port.vectorNumber = entry.vector;

  // A UART answers when its interrupt enable register holds the 0 written to it.
  port.savedIer = bus.In(port.ierPort);
  bus.Out(port.ierPort, 0);
  if (bus.In(port.ierPort) != 0) {
    result = kComNoUart;
    return;
  }
  result = kComOpened;

  {
    // The line must not interrupt while it is being set up.
    InterruptsMasked masked(bus);
    port.savedPicMask = bus.In(kPicMask);
    bus.Out(kPicMask, port.savedPicMask | port.IrqMask);
  }

  const UartComPort uart;
  uart.PurgeOutput(port);
  uart.PurgeInput(port);

  port.savedVector = bus.GetVector(port.vectorNumber);
  bus.SetVector(port.vectorNumber, {&ComInterruptHandler, &port});
  port.UartOpen = true;

  // 8 data bits, no parity, one stop bit, divisor latch off; the rate is ComSetBaud's.
  bus.Out(port.lcrPort, 0x03);

  {
    // DTR stays as the BBS left it; RTS on, OUT2 on so the interrupt reaches the PIC.
    InterruptsMasked masked(bus);
    port.savedMcr = bus.In(port.mcrPort);
    bus.Out(port.mcrPort, static_cast<std::uint8_t>((port.savedMcr & 0x01) | 0x0A));
  }

  bus.Out(port.ierPort, kIerReceived);

  InterruptsMasked masked(bus);
  bus.Out(kPicMask, static_cast<std::uint8_t>(bus.In(kPicMask) & ~port.IrqMask));
}

void UartComPort::Close(SerialPort& port) const {
  PcBus& bus = Bus(port);
  port.UartOpen = false;
  bus.Out(port.mcrPort, port.savedMcr);
  bus.Out(port.ierPort, port.savedIer);
  {
    // Only this line's bit of the PIC mask goes back to what it was.
    InterruptsMasked masked(bus);
    std::uint8_t mask = static_cast<std::uint8_t>(bus.In(kPicMask) & ~port.IrqMask);
    bus.Out(kPicMask, static_cast<std::uint8_t>(mask | (port.savedPicMask & port.IrqMask)));
  }
  bus.SetVector(port.vectorNumber, port.savedVector);
}

void UartComPort::SetBaud(SerialPort& port, std::uint16_t rate) const {
  PcBus& bus = Bus(port);
  if (rate < 2) rate = 2;
  auto divisor = static_cast<std::uint16_t>(115200 / rate);
  InterruptsMasked masked(bus);
  std::uint8_t lcr = bus.In(port.lcrPort);
  bus.Out(port.lcrPort, lcr | kLcrDivisorLatch);
  bus.Out(port.dataPort, static_cast<std::uint8_t>(divisor & 0xFF));
  bus.Out(port.ierPort, static_cast<std::uint8_t>(divisor >> 8));
  bus.Out(port.lcrPort, static_cast<std::uint8_t>(lcr & ~kLcrDivisorLatch));
}

void UartComPort::SetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits) const {
  // A kind the table does not know leaves the line as it is.
  if (kind >= sizeof kLineKinds) return;
  std::uint8_t value = kLineKinds[kind];
  if (stopBits == 2) value |= 0x04;
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  // Keeps the break bit; the divisor latch bit goes off.
  bus.Out(port.lcrPort, static_cast<std::uint8_t>((bus.In(port.lcrPort) & kLcrBreak) | value));
}

bool UartComPort::Carrier(SerialPort& port) const {
  return (Bus(port).In(port.msrPort) & kMsrCarrier) != 0;
}

// The counts are looked at with interrupts masked; unmasking afterwards lets a pending
// interrupt in, as the STI after such a look does on the PC.
bool UartComPort::TxRoom(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  return port.transmitCount < kTransmitRingSize;
}

bool UartComPort::InputEmpty(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  return port.receiveCount == 0;
}

bool UartComPort::OutputEmpty(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  return port.transmitCount == 0;
}

void UartComPort::WriteChar(SerialPort& port, std::uint8_t byte) const {
  PcBus& bus = Bus(port);
  // The handler makes room one byte per transmitter interrupt; the processor halts until the
  // next interrupt instead of spinning.
  while (!TxRoom(port)) bus.Halt(kIdleWaitMs);
  InterruptsMasked masked(bus);
  port.transmitRing[port.transmitHead] = byte;
  port.transmitHead = Next(port.transmitHead, kTransmitRingSize);
  ++port.transmitCount;
  // The transmitter-empty interrupt that follows starts the sending.
  bus.Out(port.ierPort, static_cast<std::uint8_t>(bus.In(port.ierPort) | kIerTransmit));
}

std::uint8_t UartComPort::ReadChar(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  if (port.receiveCount == 0) return 0;
  std::uint8_t byte = port.receiveRing[port.receiveTail];
  port.receiveTail = Next(port.receiveTail, kReceiveRingSize);
  --port.receiveCount;
  return byte;
}

void UartComPort::PurgeInput(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  port.receiveCount = 0;
  port.receiveHead = port.receiveTail = 1;
}

void UartComPort::PurgeOutput(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  port.transmitCount = 0;
  port.transmitHead = port.transmitTail = 1;
}

void ComInterruptHandler(void* context) {
  SerialPort& port = *static_cast<SerialPort*>(context);
  PcBus& bus = Bus(port);
  for (;;) {
    std::uint8_t iir = bus.In(port.iirPort);
    if (iir & 0x01) {
      bus.Out(kPicCommand, kEndOfInterrupt);
      return;
    }
    // Only bits 1 and 2 name the source, so FIFO flags an earlier program left set in the
    // upper bits do no harm.
    switch ((iir >> 1) & 0x03) {
      case 2: {
        std::uint8_t byte = bus.In(port.dataPort);
        if (port.receiveCount < kReceiveRingSize) {
          port.receiveRing[port.receiveHead] = byte;
          port.receiveHead = Next(port.receiveHead, kReceiveRingSize);
          ++port.receiveCount;
        }
        break;
      }
      case 1:
        if (port.transmitCount == 0) {
          bus.Out(port.ierPort, static_cast<std::uint8_t>(bus.In(port.ierPort) & ~kIerTransmit));
        } else if (bus.In(port.lsrPort) & kLsrThrEmpty) {
          bus.Out(port.dataPort, port.transmitRing[port.transmitTail]);
          port.transmitTail = Next(port.transmitTail, kTransmitRingSize);
          --port.transmitCount;
        }
        break;
      case 0:
        bus.In(port.msrPort);
        break;
      default:
        bus.In(port.lsrPort);
        break;
    }
  }
}

void UartComPort::HoldForChild(SerialPort& port) const {
  PcBus& bus = Bus(port);
  // The last bytes leave the wire before the child takes the line over.
  for (int i = 0; i < kDrainWaits; ++i) {
    if (OutputEmpty(port) && (bus.In(port.lsrPort) & kLsrTransmitterEmpty)) break;
    bus.Halt(kDrainWaitMs);
  }
  InterruptsMasked masked(bus);
  bus.Out(kPicMask, static_cast<std::uint8_t>(bus.In(kPicMask) | port.IrqMask));
}

void UartComPort::ReleaseAfterChild(SerialPort& port) const {
  PcBus& bus = Bus(port);
  InterruptsMasked masked(bus);
  bus.Out(kPicMask, static_cast<std::uint8_t>(bus.In(kPicMask) & ~port.IrqMask));
}

}  // namespace tovran
