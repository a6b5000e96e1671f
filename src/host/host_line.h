// The caller's line on the host: the FOSSIL over POSIX lines, the emulated UART bus, and the
// signals that reach the running door.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/fd_watch.h"
#include "host/settings.h"
#include "platform/fossil.h"
#include "platform/line_handoff.h"
#include "platform/pc_bus.h"
#include "platform/services.h"

namespace tovran {

class HostSerialLine;

struct HostLine {
  // Takes the line the drop file names by descriptor; the FOSSIL asks it for its lines.
  std::unique_ptr<LineHandoff> handoff;
  std::unique_ptr<Fossil> fossil;
  std::unique_ptr<PcBus> bus;  // null when no UART setting names a line
  std::unique_ptr<Process> process;
  // True when a configured line is the door's own standard input or output, so the local
  // console must not use them.
  bool usesStandardStreams = false;
  // The host descriptor of the caller's line while it is open, -1 otherwise; a protocol
  // program gets it as its standard input and output.
  std::function<int()> activeLineFd = [] { return -1; };
  // The caller's line while it is open and carries telnet or is a pseudo-terminal, null
  // otherwise: a protocol program then gets a line of its own, relayed through the line (and
  // its telnet layer).
  std::function<HostSerialLine*()> relayedLine = [] { return nullptr; };
};

// Sets up the lines named by the command line and by the line settings, and the signal
// handling of the process.
HostLine CreateHostLine(FdWatch& watch, const Settings& settings,
                        const HostLineOptions& options = {});

// What would keep COM com (1 to 4) from getting its line, found without opening it: what
// names it (-H or a setting) and why it would not serve; empty when it looks usable.
std::string LineProblemFound(const Settings& settings, const HostLineOptions& options, int com);

}  // namespace tovran
