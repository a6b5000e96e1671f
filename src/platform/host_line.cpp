// The caller's line on the host.
#include "platform/host_line.h"

namespace tovran {
namespace {

class QuietProcess : public Process {
 public:
  bool StopRequested() override { return false; }
};

}  // namespace

HostLine CreateHostLine(FdWatch&) {
  HostLine line;
  line.fossil = std::make_unique<AbsentFossil>();
  line.process = std::make_unique<QuietProcess>();
  return line;
}

}  // namespace tovran
