// The host FOSSIL: every call works on the POSIX line of its port and never blocks the door
// for good. A peer that is gone, a hangup signal or a line that takes nothing for a minute is
// carrier loss, which the door's call supervision then acts on.
#include "host/host_fossil.h"

#include <cerrno>
#include <cstring>

#include "host/fd_watch.h"
#include "host/host_clock.h"
#include "host/host_signals.h"

namespace tovran {
namespace {

constexpr std::size_t kReadChunk = 512;
// A wait for room, a byte or the output to drain looks again at least this often.
constexpr int kWaitSliceMs = 50;

struct LineCode {
  std::uint32_t rate;
  int dataBits;
  char parity;
  int stopBits;
};

// Bits 7 to 5 the rate, 4 and 3 the parity, 2 the stop bits, 1 and 0 the word length.
LineCode DecodeLineCode(std::uint8_t code) {
  static constexpr std::uint32_t kRates[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
  static constexpr char kParity[4] = {'N', 'O', 'N', 'E'};
  return {kRates[code >> 5], 5 + (code & 0x03), kParity[(code >> 3) & 0x03], (code & 0x04) ? 2 : 1};
}

}  // namespace

HostFossil::HostFossil(LineFor lineFor, FdWatch* watch)
    : lineFor_(std::move(lineFor)), watch_(watch) {
  // After an idle wait the line is looked at again at once: the wait may have ended because
  // something came.
  if (watch_) watch_->RunAroundWaits([this] { LookAgain(); });
}

HostFossil::~HostFossil() {
  for (auto& [number, port] : ports_) Unwatch(port);
}

HostFossil::Port* HostFossil::Find(std::uint8_t port) {
  auto it = ports_.find(port);
  if (it == ports_.end()) return nullptr;
  last_ = &it->second;
  lastNumber_ = port;
  return last_;
}

void HostFossil::Unwatch(Port& p) {
  if (p.watched && watch_) watch_->Unwatch(p.line->Fd());
  p.watched = false;
}

bool HostFossil::CarrierOf(Port& p) {
  bool carrier = p.line->Carrier();
  // A line whose peer has gone reads as ready for ever; the idle wait stops watching it.
  if (!carrier && !p.line->HasModemStatus()) Unwatch(p);
  return carrier;
}

void HostFossil::Fill(Port& p) {
  if (p.received.size() >= kReadChunk) return;
  std::uint8_t buffer[kReadChunk];
  std::size_t n = p.line->Read(buffer, kReadChunk - p.received.size());
  p.received.insert(p.received.end(), buffer, buffer + n);
}

std::uint16_t HostFossil::Initialize(std::uint8_t port) {
  problem_.clear();
  if (Open(port)) {
    activePort_ = port;
    return kFossilSignature;
  }
  std::optional<LineChoice> choice = lineFor_ ? lineFor_(port) : std::nullopt;
  if (!choice) return 0;
  std::unique_ptr<HostSerialLine> line = HostSerialLine::Open(choice->line);
  if (!line) {
    const int err = errno;
    const std::string access = DescriptorAccessProblem(choice->line);
    problem_ = LineProblem(*choice, access.empty() ? std::strerror(err) : access);
    return 0;
  }
  Port& p = ports_[port];
  p.line = std::move(line);
  if (watch_) {
    watch_->Watch(p.line->Fd());
    p.watched = true;
  }
  activePort_ = port;
  return kFossilSignature;
}

std::string HostFossil::LineName(std::uint8_t port) const {
  if (ports_.find(port) == ports_.end() || !lineFor_) return "";
  std::optional<LineChoice> choice = lineFor_(port);
  return choice ? choice->line : "";
}

void HostFossil::Release(std::uint8_t port) {
  auto it = ports_.find(port);
  if (it == ports_.end()) return;
  Unwatch(it->second);
  if (last_ == &it->second) last_ = nullptr;
  ports_.erase(it);
  if (activePort_ == port) activePort_ = -1;
}

int HostFossil::ActiveFd() const {
  HostSerialLine* line = ActiveLine();
  return line ? line->Fd() : -1;
}

HostSerialLine* HostFossil::ActiveLine() const {
  if (activePort_ < 0) return nullptr;
  auto it = ports_.find(static_cast<std::uint8_t>(activePort_));
  return it == ports_.end() ? nullptr : it->second.line.get();
}

void HostFossil::SetRateLine(std::uint8_t port, std::uint8_t lineCode) {
  Port* p = Open(port);
  if (!p) return;
  LineCode code = DecodeLineCode(lineCode);
  p->line->SetFraming(code.rate, code.dataBits, code.parity, code.stopBits);
}

void HostFossil::FlowControl(std::uint8_t port, std::uint8_t mode) {
  Port* p = Open(port);
  if (!p) return;
  // Bit 0 XON/XOFF on sending, bit 1 CTS/RTS, bit 3 XON/XOFF on receiving.
  p->line->SetFlowControl((mode & 0x02) != 0, (mode & 0x01) != 0, (mode & 0x08) != 0);
}

bool HostFossil::LookStillRecent(Port& p, std::int64_t lookedAt) {
  if (!p.received.empty() || lookedAt == kNeverLooked || p.callsWithoutClock < kCallsPerClockRead)
    return false;
  p.callsWithoutClock = 0;
  return CoarseSteadyNanos() - lookedAt < kQuietLookNanos;
}

void HostFossil::LookAgain() {
  for (auto& [number, port] : ports_) {
    port.peekedAt = kNeverLooked;
    port.statusKnown = false;
    port.callsWithoutClock = 0;
  }
}

std::size_t HostFossil::WriteBlock(std::uint8_t port, const std::uint8_t* bytes,
                                   std::size_t count) {
  Port* p = Open(port);
  if (!p) return 0;
  std::size_t done = 0;
  std::int64_t since = SteadyMs();
  while (done < count) {
    std::size_t n = p->line->Write(bytes + done, count - done);
    if (n > 0) {
      done += n;
      since = SteadyMs();
      continue;
    }
    // A line that takes nothing may have lost its peer: the next Status looks.
    p->statusKnown = false;
    // As for single bytes: lost on a line without its peer or in a door asked to stop, and
    // the line given up when it takes nothing for too long.
    if (!CarrierOf(*p) || StopSignalled()) return count;
    if (SteadyMs() - since >= sendStallMs) {
      p->line->GiveUp();
      Unwatch(*p);
      return count;
    }
    p->line->WaitFor(true, kWaitSliceMs);
  }
  return count;
}

void HostFossil::Send(std::uint8_t port, std::uint8_t byte) {
  Port* p = Open(port);
  if (!p) return;
  std::int64_t since = SteadyMs();
  for (;;) {
    if (p->line->Write(&byte, 1) == 1) return;
    p->statusKnown = false;
    // A byte for a line without its peer is lost, as it would be on a modem without carrier;
    // so is one that holds up a door asked to stop.
    if (!CarrierOf(*p) || StopSignalled()) return;
    if (SteadyMs() - since >= sendStallMs) {
      p->line->GiveUp();
      Unwatch(*p);
      return;
    }
    p->line->WaitFor(true, kWaitSliceMs);
  }
}

std::uint8_t HostFossil::Receive(std::uint8_t port) {
  Port* p = Open(port);
  if (!p) return 0;
  for (;;) {
    Fill(*p);
    if (!p->received.empty()) {
      std::uint8_t byte = p->received.front();
      p->received.pop_front();
      return byte;
    }
    if (!CarrierOf(*p) || StopSignalled()) return 0;
    p->line->WaitFor(false, kWaitSliceMs);
  }
}

// The quiet path answers from the last look; what reads the clock or the line is kept out of
// it, so a call that answers needs neither a stack frame nor a register saved.
std::uint16_t HostFossil::Peek(std::uint8_t port) {
  Port* p = Open(port);
  if (p && TrustsLastLook(*p, p->peekedAt)) return 0xFFFF;
  return LookAtInput(p);
}

[[gnu::noinline]] std::uint16_t HostFossil::LookAtInput(Port* p) {
  if (!p) return 0xFFFF;
  if (LookStillRecent(*p, p->peekedAt)) return 0xFFFF;
  Fill(*p);
  if (p->received.empty()) {
    p->peekedAt = CoarseSteadyNanos();
    return 0xFFFF;
  }
  return p->received.front();
}

std::uint16_t HostFossil::Status(std::uint8_t port) {
  Port* p = Open(port);
  if (p && p->statusKnown && TrustsLastLook(*p, p->statusAt)) return p->status;
  return LookAtStatus(p);
}

[[gnu::noinline]] std::uint16_t HostFossil::LookAtStatus(Port* p) {
  if (!p) return 0;
  if (p->statusKnown && LookStillRecent(*p, p->statusAt)) return p->status;
  Fill(*p);
  std::uint16_t status = 0x0008;  // AL bit 3 is always set
  if (CarrierOf(*p)) status |= kFossilCarrier;
  if (!p->received.empty()) status |= kFossilInputReady;
  if (p->line->OutputQueued() == 0) status |= kFossilOutputEmpty;
  if (p->line->Writable()) status |= kFossilOutputRoom;
  p->status = status;
  p->statusAt = CoarseSteadyNanos();
  p->statusKnown = p->received.empty();
  return status;
}

void HostFossil::PurgeInput(std::uint8_t port) {
  Port* p = Open(port);
  if (!p) return;
  p->received.clear();
  p->line->DiscardInput();
  p->statusKnown = false;
}

void HostFossil::FlushOutput(std::uint8_t port) {
  Port* p = Open(port);
  if (!p) return;
  p->statusKnown = false;
  std::size_t queued = p->line->OutputQueued();
  std::int64_t lastProgress = SteadyMs();
  while (queued > 0) {
    // Output a line will never send is dropped, so the door is not held by it.
    if (!CarrierOf(*p) || StopSignalled() || SteadyMs() - lastProgress >= flushStallMs) {
      p->line->DiscardOutput();
      return;
    }
    SleepUnlessSignalled(10);
    std::size_t now = p->line->OutputQueued();
    if (now < queued) lastProgress = SteadyMs();
    queued = now;
  }
}

}  // namespace tovran
