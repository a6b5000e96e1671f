// A host line behind the emulated 8250, and the bus's real time.
#include "host/host_uart_line.h"

#include <poll.h>

#include <algorithm>

#include "host/fd_watch.h"
#include "host/host_clock.h"
#include "host/host_signals.h"

namespace tovran {
namespace {

// What the UART hands over is written out in runs; more than this waiting means the host
// line is not taking it.
constexpr std::size_t kPendingLimit = 256;

}  // namespace

std::size_t HostUartLine::Receive(std::uint8_t* buffer, std::size_t max) {
  return line_->Read(buffer, max);
}

void HostUartLine::Send(std::uint8_t byte) {
  // Nothing reaches a caller who has gone; the byte is lost as on a dead modem line.
  if (!line_->Carrier()) return;
  pending_.push_back(byte);
  if (pending_.size() >= kPendingLimit) FlushSends();
}

void HostUartLine::FlushSends() {
  if (pending_.empty()) return;
  std::size_t n = line_->Write(pending_.data(), pending_.size());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
  if (!line_->Carrier()) pending_.clear();
  if (pending_.empty() || n > 0) {
    stalledSince_ = pending_.empty() ? -1 : SteadyMs();
  } else if (stalledSince_ < 0) {
    stalledSince_ = SteadyMs();
  } else if (SteadyMs() - stalledSince_ >= stallMs) {
    // A peer that takes nothing for this long is as good as gone.
    line_->GiveUp();
    pending_.clear();
  }
}

bool HostUartLine::ReadyToSend() {
  // A gone line, or a door asked to stop, must not hold the transmitter: its bytes go nowhere.
  if (!line_->Carrier() || StopSignalled()) {
    pending_.clear();
    return true;
  }
  if (pending_.size() < kPendingLimit) return true;
  FlushSends();
  return pending_.size() < kPendingLimit;
}

bool HostUartLine::Carrier() {
  return line_->Carrier();
}

void HostUartLine::Configure(std::uint32_t rate, std::uint8_t lcr) {
  static constexpr char kParity[4] = {'O', 'E', 'M', 'S'};  // LCR bits 4 and 5 with bit 3 set
  char parity = (lcr & 0x08) ? kParity[(lcr >> 4) & 0x03] : 'N';
  line_->SetFraming(rate, 5 + (lcr & 0x03), parity, (lcr & 0x04) ? 2 : 1);
}

void HostUartLine::SetModemControl(bool dtr, bool rts) {
  line_->SetModemLines(dtr, rts);
}

std::int64_t HostBusTime::Now() {
  return SteadyNanos();
}

void HostBusTime::SleepUntil(std::int64_t until, const std::vector<int>& fds) {
  std::int64_t nanos = until - SteadyNanos();
  if (nanos <= 0) return;
  // Rounded up, so the wake-up finds the event due; a sleep is cut short by input anyway.
  int ms = static_cast<int>(std::min<std::int64_t>((nanos + 999'999) / 1'000'000, 1000));
  std::vector<pollfd> polled;
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  int wake = WakePipeFd();
  if (wake >= 0) polled.push_back({wake, POLLIN, 0});
  if (::poll(polled.data(), polled.size(), ms) > 0 && wake >= 0 && (polled.back().revents & POLLIN))
    DrainWakePipe();
}

void HostBusTime::WakeAt(std::int64_t when) {
  if (watch_) watch_->WakeAt(when);
}

}  // namespace tovran
