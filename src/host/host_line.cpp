// The caller's line on the host: the FOSSIL over the lines its settings name, the emulated
// UARTs wired to the lines named for them, and the signals.
#include "host/host_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "emulated/pc_bus_emulated.h"
#include "host/host_fossil.h"
#include "host/host_serial_line.h"
#include "host/host_signals.h"
#include "host/host_uart_line.h"
#include "platform/standard_error.h"

namespace tovran {
namespace {

// SIGTERM and SIGINT ask the door to stop. So does SIGHUP: on a remote call it is the line
// hanging up (its carrier watch sees that too), on a local call it is the SysOp's terminal
// going away, which nobody is left to answer.
class HostProcess : public Process {
 public:
  bool StopRequested() override { return StopOrHangupSignalled(); }
};

// The lines the FOSSIL gets, as ChooseLine picks them, with the descriptor the drop
// file names once it is read; none for a port handed to the emulated UART.
class HandedLines : public LineHandoff {
 public:
  HandedLines(const Settings& settings, const HostLineOptions& options)
      : settings_(settings), options_(options) {}

  void OfferDescriptor(std::uint8_t port, int fd) override {
    if (fd >= 0) offered_[port] = fd;
  }

  std::optional<LineChoice> LineFor(std::uint8_t port) const {
    std::optional<int> offered;
    if (auto it = offered_.find(port); it != offered_.end()) offered = it->second;
    LineChoice choice = ChooseLine(settings_, options_, port + 1, offered);
    if (choice.source == LineSource::kUartSetting) return std::nullopt;
    return choice;
  }

 private:
  Settings settings_;
  HostLineOptions options_;
  std::map<std::uint8_t, int> offered_;
};

// Whether -H or any line setting names standard input or output.
bool AnyLineOnStandardStreams(const Settings& settings, const HostLineOptions& options) {
  if (options.lineHandle && SettingIsStandardStream("fd:" + std::to_string(*options.lineHandle)))
    return true;
  for (const auto* lines : {&settings.comLines, &settings.uartLines}) {
    for (const auto& [com, value] : *lines) {
      if (SettingIsStandardStream(value)) return true;
    }
  }
  return false;
}

// telnetLines collects the lines that carry telnet; the bus owns them.
std::unique_ptr<EmulatedPcBus> CreateUartBus(FdWatch& watch, const Settings& settings,
                                             std::vector<HostSerialLine*>& telnetLines) {
  std::unique_ptr<EmulatedPcBus> bus;
  for (int com = 1; com <= 4; ++com) {
    auto setting = settings.uartLines.find(std::to_string(com));
    if (setting == settings.uartLines.end()) continue;
    const std::string& value = setting->second;
    std::unique_ptr<HostSerialLine> line = HostSerialLine::Open(value);
    if (!line) {
      const int err = errno;
      std::string why = DescriptorAccessProblem(value);
      if (why.empty()) why = std::strerror(err);
      TellOnStandardError(UartLineProblem(setting->first, value, why));
      continue;
    }
    if (!bus) bus = std::make_unique<EmulatedPcBus>(std::make_unique<HostBusTime>(&watch));
    if (line->IsTelnet()) telnetLines.push_back(line.get());
    bus->AttachUart(com, std::make_unique<HostUartLine>(std::move(line)));
  }
  if (!bus) return nullptr;
  bus->SetWatchCallback([&watch](int fd, bool on) {
    if (on) {
      watch.Watch(fd);
    } else {
      watch.Unwatch(fd);
    }
  });
  EmulatedPcBus* raw = bus.get();
  watch.RunAroundWaits([raw] { raw->Poll(); });
  return bus;
}

}  // namespace

namespace {

// Why the line (as a line setting gives it) would not serve; empty when it looks usable.
std::string WhyNoLine(const std::string& setting) {
  const std::string line = ParseLineSetting(setting).line;
  if (std::optional<int> fd = DescriptorSetting(line)) {
    if (*fd < 0) return "fd: takes a descriptor number";
    if (::fcntl(*fd, F_GETFD) < 0) return "descriptor " + std::to_string(*fd) + " is not open";
    return DescriptorAccessProblem(line);
  }
  // A BBS listens for its door only while it runs it: beforehand, all that can be told is
  // whether the setting names a peer at all.
  if (std::optional<ConnectBack> peer = ConnectBackSetting(line)) {
    if (peer->kind != ConnectBack::kInvalid) return {};
    return "it names no peer: tcp:ADDRESS:PORT (an address written out, or localhost) or "
           "unix:PATH";
  }
  struct stat st {};
  if (line.empty() || ::stat(line.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a line";
  if (S_ISREG(st.st_mode)) return "it is a file, not a line";
  if (::access(line.c_str(), R_OK | W_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

std::string LineProblemFound(const Settings& settings, const HostLineOptions& options, int com) {
  const LineChoice choice = ChooseLine(settings, options, com);
  const std::string why = WhyNoLine(choice.line);
  return why.empty() ? "" : CheckedLineProblem(choice, why);
}

HostLine CreateHostLine(FdWatch& watch, const Settings& settings, const HostLineOptions& options) {
  HostLine line;
  int wakeFd = InstallSignalHandling();
  if (wakeFd >= 0) watch.WatchAlarm(wakeFd);
  line.process = std::make_unique<HostProcess>();
  line.usesStandardStreams = AnyLineOnStandardStreams(settings, options);

  auto handed = std::make_unique<HandedLines>(settings, options);
  HandedLines* handedRaw = handed.get();
  auto fossil = std::make_unique<HostFossil>(
      [handedRaw](std::uint8_t port) { return handedRaw->LineFor(port); }, &watch);
  line.handoff = std::move(handed);
  std::vector<HostSerialLine*> uartTelnetLines;
  std::unique_ptr<EmulatedPcBus> bus = CreateUartBus(watch, settings, uartTelnetLines);
  HostFossil* fossilRaw = fossil.get();
  EmulatedPcBus* busRaw = bus.get();
  line.activeLineFd = [fossilRaw, busRaw] {
    int fd = fossilRaw->ActiveFd();
    if (fd < 0 && busRaw) fd = busRaw->ActiveLineFd();
    return fd;
  };
  line.relayedLine = [fossilRaw, busRaw, uartTelnetLines]() -> HostSerialLine* {
    if (HostSerialLine* active = fossilRaw->ActiveLine()) {
      // A pseudo-terminal is relayed too: sz and rz flush their terminal as they exit, which
      // on a pseudo-terminal throws away their last bytes if the BBS on its far side has not
      // read them yet (the "OO" that ends a Zmodem session, so that the caller's rz then waits
      // and takes the door's next screen for itself). A real port sends them first.
      bool pseudoTerminal = active->IsTerminal() && !active->HasModemStatus();
      return active->IsTelnet() || pseudoTerminal ? active : nullptr;
    }
    int fd = busRaw ? busRaw->ActiveLineFd() : -1;
    for (HostSerialLine* l : uartTelnetLines) {
      if (fd >= 0 && l->Fd() == fd) return l;
    }
    return nullptr;
  };
  line.fossil = std::move(fossil);
  line.bus = std::move(bus);
  return line;
}

}  // namespace tovran
