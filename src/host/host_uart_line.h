// The emulated UART's far end on the host: a POSIX line, and the real time the emulation
// paces its bytes by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulated/pc_bus_emulated.h"
#include "host/host_serial_line.h"

namespace tovran {

class FdWatch;

class HostUartLine : public UartLine {
 public:
  explicit HostUartLine(std::unique_ptr<HostSerialLine> line) : line_(std::move(line)) {}

  std::size_t Receive(std::uint8_t* buffer, std::size_t max) override;
  void Send(std::uint8_t byte) override;
  bool ReadyToSend() override;
  void FlushSends() override;
  bool Carrier() override;
  // A host line hands over bytes, not the framing errors a wire would show.
  std::uint8_t TakeLineErrors() override { return 0; }
  void Configure(std::uint32_t rate, std::uint8_t lcr) override;
  void SetModemControl(bool dtr, bool rts) override;
  int Fd() const override { return line_->Fd(); }

  // How long the line may take nothing before it counts as dead.
  int stallMs = 60'000;

 private:
  std::unique_ptr<HostSerialLine> line_;
  std::vector<std::uint8_t> pending_;  // sent by the UART, not yet taken by the host line
  std::int64_t stalledSince_ = -1;
};

// The steady clock. Sleeps poll the lines' descriptors and the signals' pipe, and the moment
// the emulation next needs to run is handed to the platform's idle wait.
class HostBusTime : public BusTime {
 public:
  explicit HostBusTime(FdWatch* watch) : watch_(watch) {}
  std::int64_t Now() override;
  void SleepUntil(std::int64_t until, const std::vector<int>& fds) override;
  void WakeAt(std::int64_t when) override;

 private:
  FdWatch* watch_;
};

}  // namespace tovran
