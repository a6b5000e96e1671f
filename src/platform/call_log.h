// The SysOp's call log as the door sees it: one line per event of a run.
#pragma once

#include <string_view>

namespace tovran {

class CallLog {
 public:
  virtual ~CallLog() = default;
  // Appends one event. A log that cannot be written loses the line; it never stops the door.
  virtual void Write(std::string_view event) = 0;
};

}  // namespace tovran
