// The host platform: every service of the platform layer on a POSIX system, set up from the
// TOVRAN_ settings of the environment.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace tovran {

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;
  virtual Platform& Services() = 0;
  // Puts the SysOp's terminal back as it was found (also run by the exit paths).
  virtual void Restore() = 0;
};

std::unique_ptr<HostPlatform> CreateHostPlatform();

}  // namespace tovran
