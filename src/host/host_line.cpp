// The caller's line on the host: the FOSSIL over the lines named by TOVRAN_COM<n>, the emulated
// UARTs wired to the lines named by TOVRAN_UART<n>, and the signals.
#include "host/host_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "emulated/pc_bus_emulated.h"
#include "host/host_fossil.h"
#include "host/host_serial_line.h"
#include "host/host_signals.h"
#include "host/host_uart_line.h"

extern char** environ;

namespace tovran {
namespace {

// SIGTERM and SIGINT ask the door to stop. So does SIGHUP: on a remote call it is the line
// hanging up (its carrier watch sees that too), on a local call it is the SysOp's terminal
// going away, which nobody is left to answer.
class HostProcess : public Process {
 public:
  bool StopRequested() override { return StopOrHangupSignalled(); }
};

std::optional<std::string> Setting(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// The caller's line of each COM port, in the order that decides it: the command line's -H;
// the port's TOVRAN_COM<n>; none for the FOSSIL when TOVRAN_UART<n> hands the port to the
// emulated UART; the descriptor the drop file names; the system's serial port. Telnet on a
// descriptor handed over comes only from -T, never from what a drop file says of its line.
class HandedLines : public LineHandoff {
 public:
  explicit HandedLines(const HostLineOptions& options) : options_(options) {}

  void OfferDescriptor(std::uint8_t port, int fd) override {
    if (fd >= 0) offered_[port] = fd;
  }

  std::optional<std::string> LineFor(std::uint8_t port) const {
    std::string com = std::to_string(port + 1);
    if (options_.lineHandle) return Handed(*options_.lineHandle);
    if (auto line = Setting("TOVRAN_COM" + com)) return line;
    if (Setting("TOVRAN_UART" + com)) return std::nullopt;
    if (auto it = offered_.find(port); it != offered_.end()) return Handed(it->second);
    return "/dev/ttyS" + std::to_string(port);
  }

  // Where LineFor's line comes from, for the SysOp; empty for a TOVRAN_COM<n> setting and
  // the system's port, which the FOSSIL names itself.
  std::string SourceOf(std::uint8_t port) const {
    if (options_.lineHandle) return "-H " + std::to_string(*options_.lineHandle);
    if (Setting("TOVRAN_COM" + std::to_string(port + 1))) return "";
    if (auto it = offered_.find(port); it != offered_.end())
      return "the drop file's line handle " + std::to_string(it->second);
    return "";
  }

 private:
  std::string Handed(int fd) const {
    return "fd:" + std::to_string(fd) + (options_.telnet ? ",telnet" : "");
  }

  HostLineOptions options_;
  std::map<std::uint8_t, int> offered_;
};

// Whether -H or any TOVRAN_COM<n> or TOVRAN_UART<n> setting names standard input or output.
bool AnyLineOnStandardStreams(const HostLineOptions& options) {
  if (options.lineHandle && SettingIsStandardStream("fd:" + std::to_string(*options.lineHandle)))
    return true;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string text = *entry;
    std::size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    std::string name = text.substr(0, equals);
    std::size_t prefix = name.rfind("TOVRAN_COM", 0) == 0    ? 10
                         : name.rfind("TOVRAN_UART", 0) == 0 ? 11
                                                             : 0;
    if (prefix == 0 || name.size() == prefix ||
        name.find_first_not_of("0123456789", prefix) != std::string::npos)
      continue;
    if (SettingIsStandardStream(text.substr(equals + 1))) return true;
  }
  return false;
}

// telnetLines collects the lines that carry telnet; the bus owns them.
std::unique_ptr<EmulatedPcBus> CreateUartBus(FdWatch& watch,
                                             std::vector<HostSerialLine*>& telnetLines) {
  std::unique_ptr<EmulatedPcBus> bus;
  for (int com = 1; com <= 4; ++com) {
    std::string name = "TOVRAN_UART" + std::to_string(com);
    std::optional<std::string> setting = Setting(name);
    if (!setting) continue;
    std::unique_ptr<HostSerialLine> line = HostSerialLine::Open(*setting);
    if (!line) {
      const int err = errno;
      std::string why = DescriptorAccessProblem(*setting);
      if (why.empty()) why = std::strerror(err);
      std::fprintf(stderr, "tovran: %s=%s cannot be opened: %s; no UART on COM%d\n", name.c_str(),
                   setting->c_str(), why.c_str(), com);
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

// Why the line setting (as a TOVRAN_COM<n> value gives it) would not serve; empty when it
// looks usable.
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

std::string HandleLineProblem(int fd, bool telnet) {
  const std::string setting = "fd:" + std::to_string(fd) + (telnet ? ",telnet" : "");
  const std::string why = WhyNoLine(setting);
  return why.empty() ? "" : "-H " + std::to_string(fd) + " cannot be used: " + why;
}

std::string LineSettingProblem(int com) {
  const std::string n = std::to_string(com);
  std::string name = "TOVRAN_COM" + n;
  std::optional<std::string> setting = Setting(name);
  if (!setting && Setting("TOVRAN_UART" + n)) {
    name = "TOVRAN_UART" + n;
    setting = Setting(name);
  }
  const std::string named =
      setting ? name + "=" + *setting
              : "/dev/ttyS" + std::to_string(com - 1) + " (" + name + " is not set)";
  const std::string why = WhyNoLine(setting.value_or("/dev/ttyS" + std::to_string(com - 1)));
  return why.empty() ? "" : "COM" + n + ": " + named + " cannot be opened: " + why;
}

HostLine CreateHostLine(FdWatch& watch, const HostLineOptions& options) {
  HostLine line;
  int wakeFd = InstallSignalHandling();
  if (wakeFd >= 0) watch.WatchAlarm(wakeFd);
  line.process = std::make_unique<HostProcess>();
  line.usesStandardStreams = AnyLineOnStandardStreams(options);

  auto handed = std::make_unique<HandedLines>(options);
  HandedLines* handedRaw = handed.get();
  auto fossil = std::make_unique<HostFossil>(
      [handedRaw](std::uint8_t port) { return handedRaw->LineFor(port); }, &watch);
  fossil->SetLineSource([handedRaw](std::uint8_t port) { return handedRaw->SourceOf(port); });
  line.handoff = std::move(handed);
  std::vector<HostSerialLine*> uartTelnetLines;
  std::unique_ptr<EmulatedPcBus> bus = CreateUartBus(watch, uartTelnetLines);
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
