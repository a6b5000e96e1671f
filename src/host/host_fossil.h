// The FOSSIL functions over POSIX lines: COM n is the line its setting names (a device path or
// fd:N), opened when the door initialises the port.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/host_serial_line.h"
#include "host/settings.h"
#include "platform/fossil.h"

namespace tovran {

class FdWatch;

class HostFossil : public Fossil {
 public:
  // lineFor gives the line of a FOSSIL port (COM number minus 1), nullopt for a port this
  // FOSSIL does not serve. watch, when given, is told the descriptor of every open line.
  using LineFor = std::function<std::optional<LineChoice>(std::uint8_t port)>;
  HostFossil(LineFor lineFor, FdWatch* watch);
  ~HostFossil() override;

  void SetRateLine(std::uint8_t port, std::uint8_t lineCode) override;
  void Send(std::uint8_t port, std::uint8_t byte) override;
  std::uint8_t Receive(std::uint8_t port) override;
  std::uint16_t Status(std::uint8_t port) override;
  std::uint16_t Initialize(std::uint8_t port) override;
  void Release(std::uint8_t port) override;
  void FlushOutput(std::uint8_t port) override;
  void PurgeInput(std::uint8_t port) override;
  std::uint16_t Peek(std::uint8_t port) override;
  void FlowControl(std::uint8_t port, std::uint8_t mode) override;
  std::string LastProblem() const override { return problem_; }
  std::string LineName(std::uint8_t port) const override;
  std::size_t WriteBlock(std::uint8_t port, const std::uint8_t* bytes, std::size_t count) override;

  // While nothing has come in, Status and Peek look at the line at most this often (on a
  // clock that moves in steps of a few milliseconds); in between they answer from the last
  // look, and most of them without reading the clock either. A scan asks for the carrier and
  // the input several times per file.
  static constexpr std::int64_t kQuietLookNanos = 2'000'000;
  // The next Status and Peek look at the line (after an idle wait).
  void LookAgain();

  // The descriptor of the port initialised last and not yet released, -1 for none.
  int ActiveFd() const;
  // That port's line, null for none.
  HostSerialLine* ActiveLine() const;

  // How long a line may refuse every byte, or hold its output unsent, before the door takes
  // it for dead.
  int sendStallMs = 60'000;
  int flushStallMs = 5'000;

 private:
  static constexpr std::int64_t kNeverLooked = INT64_MIN;
  struct Port {
    std::unique_ptr<HostSerialLine> line;
    std::deque<std::uint8_t> received;  // read from the line, not yet taken by the door
    bool watched = false;
    // The last look at a quiet line: Peek's, and Status's with the word it gave.
    std::int64_t peekedAt = kNeverLooked;
    std::int64_t statusAt = kNeverLooked;
    std::uint16_t status = 0;
    bool statusKnown = false;
    int callsWithoutClock = 0;
  };
  // The door talks to one port, many times for every file of a scan.
  Port* Open(std::uint8_t port) { return last_ && lastNumber_ == port ? last_ : Find(port); }
  Port* Find(std::uint8_t port);
  bool CarrierOf(Port& p);
  void Fill(Port& p);
  void Unwatch(Port& p);
  // Of the calls that find a quiet line, one in this many reads the clock.
  static constexpr int kCallsPerClockRead = 16;
  // Whether the last look at a quiet line, made at lookedAt, stands without reading the
  // clock: asked many times in a row, as a scan asks, most calls trust it; every idle wait
  // makes the next call look anyway (LookAgain).
  static bool TrustsLastLook(Port& p, std::int64_t lookedAt) {
    return p.received.empty() && lookedAt != kNeverLooked &&
           ++p.callsWithoutClock < kCallsPerClockRead;
  }
  // For the call that does read the clock: whether that look is still recent enough.
  static bool LookStillRecent(Port& p, std::int64_t lookedAt);
  // Status and Peek when the last look does not stand: they read the line.
  std::uint16_t LookAtStatus(Port* p);
  std::uint16_t LookAtInput(Port* p);

  LineFor lineFor_;
  FdWatch* watch_;
  std::map<std::uint8_t, Port> ports_;
  Port* last_ = nullptr;  // the port Open found last
  std::uint8_t lastNumber_ = 0;
  int activePort_ = -1;
  std::string problem_;
};

}  // namespace tovran
