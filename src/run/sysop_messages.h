// The one way a message reaches the SysOp: the local screen, the call log and standard error,
// each as the message's kind asks, with the same words in each.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

// When a message goes to standard error as well.
enum class StandardErrorWhen {
  kHeadless,         // nobody sees the screen
  kNotOnConsole,     // unless standard error is the terminal the screen is drawn on
  kHeadlessOrSysOp,  // headless, or a SysOp run (a script's, often) whose standard error is not
                     // the console
};

struct SysOpMessage {
  bool onScreen = false;  // the local screen, in the warning colour
  bool inLog = false;     // the call log
  StandardErrorWhen standardError = StandardErrorWhen::kHeadless;
  bool tagged = true;  // "tovran: " before it on standard error
};

void SayToSysOp(Door& door, std::string_view text, const SysOpMessage& how);

}  // namespace tovran
