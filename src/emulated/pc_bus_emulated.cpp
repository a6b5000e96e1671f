// The emulated 8250 UARTs and 8259 interrupt controller. Time moves in steps: whenever the door
// touches the bus, the emulation catches up with the clock event by event (a byte finished
// sending, a byte landed in the receiver) and takes each interrupt at the moment it would have
// come, so the driver sees the line paced at its programmed rate.
#include "emulated/pc_bus_emulated.h"

#include <algorithm>
#include <climits>

namespace tovran {
namespace {

constexpr std::int64_t kNoEvent = INT64_MAX;
constexpr std::int64_t kNanosPerMilli = 1'000'000;
constexpr std::uint32_t kUartClock = 115200;  // the divisor latch divides this

struct ComAddress {
  std::uint16_t base;
  int irq;
};
constexpr ComAddress kComAddresses[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

// Register offsets from the base port.
constexpr int kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScratch = 7;

constexpr std::uint8_t kIerReceived = 0x01, kIerTransmit = 0x02, kIerLineStatus = 0x04,
                       kIerModemStatus = 0x08;
constexpr std::uint8_t kLcrDivisorLatch = 0x80;
constexpr std::uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut2 = 0x08;
constexpr std::uint8_t kLsrDataReady = 0x01, kLsrErrors = 0x1E, kLsrThrEmpty = 0x20,
                       kLsrTransmitterEmpty = 0x40;
constexpr std::uint8_t kMsrDeltaCarrier = 0x08, kMsrCts = 0x10, kMsrDsr = 0x20, kMsrCarrier = 0x80;
constexpr std::uint8_t kIirNoInterrupt = 0x01, kIirFifoFlags = 0xC0;

// Interrupt sources as IIR bits 1 and 2 carry them.
constexpr int kSourceNone = -1, kSourceModem = 0, kSourceTransmit = 1, kSourceReceived = 2,
              kSourceLine = 3;

// How many received bytes the emulation takes from a line ahead of the receiver.
constexpr std::size_t kWireAhead = 64;

}  // namespace

struct EmulatedPcBus::Uart {
  int com = 0;
  std::uint16_t base = 0;
  int irq = 0;
  std::unique_ptr<UartLine> line;

  // As a BBS would leave a port: divisor for the top rate, 8N1, DTR and RTS on, no interrupts.
  std::uint16_t divisor = 1;
  std::uint8_t ier = 0, lcr = 0x03, mcr = kMcrDtr | kMcrRts, scratch = 0;
  bool fifoFlags = false;  // FIFOs switched on through FCR by an earlier program

  struct WireByte {
    std::uint8_t byte;
    std::int64_t at;  // when it reached the host
  };
  std::deque<WireByte> wire;
  bool rbrFull = false;
  std::uint8_t rbr = 0;
  std::int64_t lastLanding = INT64_MIN / 2;
  std::uint8_t lineErrors = 0;

  bool thrFull = false;
  std::uint8_t thr = 0;
  bool tsrBusy = false;
  std::uint8_t tsr = 0;
  std::int64_t tsrDoneAt = 0;
  bool threPending = false;

  bool carrier = false;
  std::uint8_t msrDeltas = 0;
  bool watched = false;

  // A character is ten bits on the line: start, eight data, stop.
  std::int64_t ByteTime() const {
    std::int64_t d = divisor ? divisor : 65536;
    return d * 10 * 1'000'000'000LL / kUartClock;
  }
  std::int64_t NextLanding() const {
    if (rbrFull || wire.empty()) return kNoEvent;
    return std::max(wire.front().at, lastLanding + ByteTime());
  }
  int Source() const {
    if ((ier & kIerLineStatus) && lineErrors) return kSourceLine;
    if ((ier & kIerReceived) && rbrFull) return kSourceReceived;
    if ((ier & kIerTransmit) && threPending) return kSourceTransmit;
    if ((ier & kIerModemStatus) && msrDeltas) return kSourceModem;
    return kSourceNone;
  }
  void SampleCarrier() {
    bool now = line->Carrier();
    if (now != carrier) msrDeltas |= kMsrDeltaCarrier;
    carrier = now;
  }
};

EmulatedPcBus::EmulatedPcBus(std::unique_ptr<BusTime> time) : time_(std::move(time)) {
  simNow_ = time_->Now();
}

EmulatedPcBus::~EmulatedPcBus() = default;

void EmulatedPcBus::AttachUart(int comNumber, std::unique_ptr<UartLine> line) {
  if (comNumber < 1 || comNumber > 4 || !line) return;
  auto uart = std::make_unique<Uart>();
  uart->com = comNumber;
  uart->base = kComAddresses[comNumber - 1].base;
  uart->irq = kComAddresses[comNumber - 1].irq;
  uart->line = std::move(line);
  uart->carrier = uart->line->Carrier();
  std::erase_if(uarts_, [&](const auto& u) { return u->com == comNumber; });
  uarts_.push_back(std::move(uart));
}

void EmulatedPcBus::SetWatchCallback(std::function<void(int, bool)> callback) {
  watchCallback_ = std::move(callback);
  UpdateWatches();
}

EmulatedPcBus::Uart* EmulatedPcBus::UartAt(std::uint16_t port, int& offset) {
  for (auto& u : uarts_) {
    if (port >= u->base && port < u->base + 8) {
      offset = port - u->base;
      return u.get();
    }
  }
  return nullptr;
}

std::uint16_t EmulatedPcBus::Divisor(int comNumber) const {
  for (const auto& u : uarts_) {
    if (u->com == comNumber) return u->divisor;
  }
  return 0;
}

bool EmulatedPcBus::CanInterrupt(const Uart& uart) const {
  return (uart.mcr & kMcrOut2) && !(picMask_ & (1 << uart.irq));
}

int EmulatedPcBus::ActiveLineFd() const {
  for (const auto& u : uarts_) {
    if ((u->mcr & kMcrOut2) && u->line->Fd() >= 0) return u->line->Fd();
  }
  return -1;
}

std::uint8_t EmulatedPcBus::In(std::uint16_t port) {
  Advance(time_->Now());
  ++portAccesses;
  std::uint8_t value = 0xFF;  // nothing answers: the bus floats high
  int offset = 0;
  if (port == kPicCommandPort) {
    value = picReadInService_ ? picInService_ : picRequest_;
  } else if (port == kPicMaskPort) {
    value = picMask_;
  } else if (Uart* uart = UartAt(port, offset)) {
    value = UartRead(*uart, offset);
  }
  if (logAccesses) accessLog.push_back({port, value, false, interruptFlag_, handlerDepth_ > 0});
  UpdateIrqLines();
  DeliverPending();
  return value;
}

void EmulatedPcBus::Out(std::uint16_t port, std::uint8_t value) {
  Advance(time_->Now());
  ++portAccesses;
  if (logAccesses) accessLog.push_back({port, value, true, interruptFlag_, handlerDepth_ > 0});
  int offset = 0;
  if (port == kPicCommandPort) {
    if ((value & 0x18) == 0x08) {  // OCW3: which register a read of 20h returns
      if (value & 0x02) picReadInService_ = (value & 0x01) != 0;
    } else if (!(value & 0x10)) {  // OCW2 (an ICW1 would start a re-initialisation: ignored)
      int command = value >> 5;
      if (command == 1 && picInService_) {  // non-specific: the highest priority in service
        picInService_ &= static_cast<std::uint8_t>(picInService_ - 1);
      } else if (command == 3) {  // specific
        picInService_ &= static_cast<std::uint8_t>(~(1 << (value & 7)));
      }
    }
  } else if (port == kPicMaskPort) {
    picMask_ = value;
  } else if (Uart* uart = UartAt(port, offset)) {
    UartWrite(*uart, offset, value);
  }
  UpdateIrqLines();
  DeliverPending();
  if (!advancing_ && handlerDepth_ == 0) {
    for (auto& u : uarts_) u->line->FlushSends();
    UpdateWatches();
    std::int64_t next = NextEvent(true);
    time_->WakeAt(next == kNoEvent ? -1 : next);
  }
}

std::uint8_t EmulatedPcBus::UartRead(Uart& u, int offset) {
  bool latch = (u.lcr & kLcrDivisorLatch) != 0;
  switch (offset) {
    case kData:
      if (latch) return static_cast<std::uint8_t>(u.divisor & 0xFF);
      u.rbrFull = false;
      return u.rbr;
    case kIer:
      return latch ? static_cast<std::uint8_t>(u.divisor >> 8) : u.ier;
    case kIir: {
      int source = u.Source();
      // Reading the identification clears a transmitter-empty interrupt it reports.
      if (source == kSourceTransmit) u.threPending = false;
      std::uint8_t iir =
          source == kSourceNone ? kIirNoInterrupt : static_cast<std::uint8_t>(source << 1);
      return static_cast<std::uint8_t>(iir | (u.fifoFlags ? kIirFifoFlags : 0));
    }
    case kLcr:
      return u.lcr;
    case kMcr:
      return u.mcr;
    case kLsr: {
      std::uint8_t lsr = u.lineErrors;
      if (u.rbrFull) lsr |= kLsrDataReady;
      if (!u.thrFull) lsr |= kLsrThrEmpty;
      if (!u.thrFull && !u.tsrBusy) lsr |= kLsrTransmitterEmpty;
      u.lineErrors = 0;
      return lsr;
    }
    case kMsr: {
      u.SampleCarrier();
      std::uint8_t msr = u.msrDeltas | kMsrCts | kMsrDsr;
      if (u.carrier) msr |= kMsrCarrier;
      u.msrDeltas = 0;
      return msr;
    }
    default:
      return u.scratch;
  }
}

void EmulatedPcBus::UartWrite(Uart& u, int offset, std::uint8_t value) {
  bool latch = (u.lcr & kLcrDivisorLatch) != 0;
  switch (offset) {
    case kData:
      if (latch) {
        u.divisor = static_cast<std::uint16_t>((u.divisor & 0xFF00) | value);
      } else if (!u.tsrBusy) {
        // The shift register is idle: the byte moves on at once and the holding register is
        // empty again.
        u.tsr = value;
        u.tsrBusy = true;
        u.tsrDoneAt = simNow_ + u.ByteTime();
        u.threPending = true;
      } else {
        u.thr = value;
        u.thrFull = true;
        u.threPending = false;
      }
      break;
    case kIer:
      if (latch) {
        u.divisor = static_cast<std::uint16_t>((u.divisor & 0x00FF) | (value << 8));
      } else {
        u.ier = value & 0x0F;
        // Enabling the transmitter interrupt with the holding register empty raises it.
        if ((value & kIerTransmit) && !u.thrFull) u.threPending = true;
      }
      break;
    case kIir:  // FCR
      u.fifoFlags = (value & 0x01) != 0;
      break;
    case kLcr:
      u.lcr = value;
      if (!(value & kLcrDivisorLatch)) {
        std::uint32_t d = u.divisor ? u.divisor : 65536;
        u.line->Configure(kUartClock / d, value);
      }
      break;
    case kMcr:
      u.mcr = value & 0x1F;
      u.line->SetModemControl((u.mcr & kMcrDtr) != 0, (u.mcr & kMcrRts) != 0);
      break;
    case kScratch:
      u.scratch = value;
      break;
    default:  // LSR and MSR are read-only
      break;
  }
}

void EmulatedPcBus::DisableInterrupts() {
  ++flagChanges;
  // Whatever became due while interrupts were enabled is taken before the mask goes up.
  if (interruptFlag_) Advance(time_->Now());
  interruptFlag_ = false;
}

void EmulatedPcBus::EnableInterrupts() {
  ++flagChanges;
  interruptFlag_ = true;
  Advance(time_->Now());
  DeliverPending();
}

InterruptVector EmulatedPcBus::GetVector(std::uint8_t number) {
  return vectors_[number];
}

void EmulatedPcBus::SetVector(std::uint8_t number, InterruptVector vector) {
  vectors_[number] = vector;
}

void EmulatedPcBus::Halt(int maxMilliseconds) {
  if (handlerDepth_ > 0) return;
  std::int64_t deadline = time_->Now() + maxMilliseconds * kNanosPerMilli;
  std::uint64_t taken = interruptsTaken;
  interruptFlag_ = true;
  Advance(time_->Now());
  while (interruptsTaken == taken) {
    std::int64_t now = time_->Now();
    if (now >= deadline) break;
    std::vector<int> fds;
    for (auto& u : uarts_) {
      if (u->watched) fds.push_back(u->line->Fd());
    }
    time_->SleepUntil(std::min(NextEvent(false), deadline), fds);
    Advance(time_->Now());
  }
}

void EmulatedPcBus::Poll() {
  Advance(time_->Now());
}

void EmulatedPcBus::Advance(std::int64_t now) {
  if (advancing_ || handlerDepth_ > 0) return;
  advancing_ = true;
  if (now < simNow_) now = simNow_;
  PullFromLines(now);
  UpdateIrqLines();
  for (;;) {
    DeliverPending();
    std::int64_t next = NextEvent(false);
    if (next > now) break;
    simNow_ = std::max(simNow_, next);
    ProcessEvents(simNow_, now);
    UpdateIrqLines();
  }
  simNow_ = now;
  for (auto& u : uarts_) u->line->FlushSends();
  UpdateWatches();
  std::int64_t wake = NextEvent(true);
  time_->WakeAt(wake == kNoEvent ? -1 : wake);
  advancing_ = false;
}

std::int64_t EmulatedPcBus::NextEvent(bool onlyInterrupting) const {
  std::int64_t next = kNoEvent;
  for (const auto& u : uarts_) {
    if (onlyInterrupting && !CanInterrupt(*u)) continue;
    if (u->tsrBusy) next = std::min(next, u->tsrDoneAt);
    next = std::min(next, u->NextLanding());
  }
  return next;
}

void EmulatedPcBus::ProcessEvents(std::int64_t at, std::int64_t horizon) {
  for (auto& up : uarts_) {
    Uart& u = *up;
    if (u.tsrBusy && u.tsrDoneAt <= at) {
      if (!u.line->ReadyToSend()) {
        u.line->FlushSends();
        // Try again a little after the time being caught up with.
        if (!u.line->ReadyToSend()) u.tsrDoneAt = horizon + kNanosPerMilli;
      }
      if (u.tsrDoneAt <= at) {
        u.line->Send(u.tsr);
        if (u.thrFull) {
          u.tsr = u.thr;
          u.thrFull = false;
          u.tsrDoneAt += u.ByteTime();
          u.threPending = true;
        } else {
          u.tsrBusy = false;
        }
      }
    }
    std::int64_t landing = u.NextLanding();
    if (landing <= at) {
      // A byte waits on the wire while the receiver still holds the last one, so the
      // emulated line never overruns.
      u.rbr = u.wire.front().byte;
      u.wire.pop_front();
      u.rbrFull = true;
      u.lastLanding = landing;
    }
  }
}

void EmulatedPcBus::PullFromLines(std::int64_t now) {
  for (auto& up : uarts_) {
    Uart& u = *up;
    if (u.wire.size() < kWireAhead) {
      std::uint8_t buffer[256];
      std::size_t n = u.line->Receive(buffer, sizeof buffer);
      for (std::size_t i = 0; i < n; ++i) u.wire.push_back({buffer[i], now});
    }
    u.lineErrors |= u.line->TakeLineErrors() & kLsrErrors;
    u.SampleCarrier();
  }
}

void EmulatedPcBus::UpdateIrqLines() {
  std::uint8_t levels = 0;
  for (const auto& u : uarts_) {
    // OUT2 drives the buffer between the UART's interrupt output and the bus.
    if ((u->mcr & kMcrOut2) && u->Source() != kSourceNone) levels |= 1 << u->irq;
  }
  // Edge-triggered: a rising line latches a request; a line that falls before the request is
  // taken withdraws it.
  picRequest_ |= static_cast<std::uint8_t>(levels & ~irqLevels_);
  picRequest_ &= static_cast<std::uint8_t>(~(irqLevels_ & ~levels));
  irqLevels_ = levels;
}

void EmulatedPcBus::DeliverPending() {
  while (interruptFlag_) {
    std::uint8_t ready = picRequest_ & static_cast<std::uint8_t>(~picMask_);
    if (!ready) return;
    int irq = 0;
    while (!(ready & (1 << irq))) ++irq;
    // A request waits while one of equal or higher priority is in service.
    if (picInService_ & ((2 << irq) - 1)) return;
    std::uint8_t bit = static_cast<std::uint8_t>(1 << irq);
    picRequest_ &= static_cast<std::uint8_t>(~bit);
    picInService_ |= bit;
    ++interruptsTaken;
    InterruptVector vector = vectors_[kFirstIrqVector + irq];
    interruptFlag_ = false;
    ++handlerDepth_;
    if (vector.handler) {
      vector.handler(vector.context);
    } else {
      picInService_ &= static_cast<std::uint8_t>(~bit);  // the default handler only acknowledges
    }
    --handlerDepth_;
    interruptFlag_ = true;  // IRET puts back the flags of the interrupted code
    UpdateIrqLines();
  }
}

void EmulatedPcBus::UpdateWatches() {
  for (auto& u : uarts_) {
    int fd = u->line->Fd();
    if (fd < 0) continue;
    bool want = CanInterrupt(*u) && u->carrier;
    if (want == u->watched) continue;
    u->watched = want;
    if (watchCallback_) watchCallback_(fd, want);
  }
}

}  // namespace tovran
