// The caller's line as a BBS hands it over in its drop file: a descriptor the door inherited.
#pragma once

#include <cstdint>

namespace tovran {

class LineHandoff {
 public:
  virtual ~LineHandoff() = default;
  // The drop file names descriptor fd as the line of FOSSIL port `port` (COM number minus 1).
  // The port's line is then that descriptor, unless the command line or a setting of the
  // SysOp's names the port's line; told before the port is initialised, and a port already
  // open keeps its line.
  virtual void OfferDescriptor(std::uint8_t port, int fd) = 0;
};

}  // namespace tovran
