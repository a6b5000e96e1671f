// Everything that stands in for DOS and the PC, handed to the door as one bundle.
#pragma once

#include <string>

#include "platform/dos_paths.h"
#include "platform/files.h"
#include "platform/fossil.h"
#include "platform/line_handoff.h"
#include "platform/pc_bus.h"
#include "platform/services.h"
#include "platform/text_screen.h"

namespace tovran {

class CallLog;
class DosExec;
class Ems;

struct Platform {
  Files* files = nullptr;
  DosPaths* paths = nullptr;
  TextScreen* screen = nullptr;
  Keyboard* keyboard = nullptr;
  Clock* clock = nullptr;
  Fossil* fossil = nullptr;
  LineHandoff* handoff = nullptr;  // null where no line can be handed over by descriptor
  PcBus* bus = nullptr;            // null when no UART can be reached
  Process* process = nullptr;
  IdleWait* idle = nullptr;
  DosExec* exec = nullptr;  // running child programs
  Ems* ems = nullptr;       // expanded memory; null when none is asked for
  CallLog* log = nullptr;   // the SysOp's call log; null when none is asked for
  // True when there is no local console (output goes to the cell model only); the I/O stop's
  // line then goes to standard error as well.
  bool headless = false;
  // True when standard error is the local console's own terminal: what the screen shows at
  // the end stays there, and is not said on standard error a second time.
  bool errorsOnConsole = false;
  // The character set the SysOp sets for callers' terminals (cp437, utf8 or auto), as given;
  // empty when it is not set.
  std::string callerCharset;
};

}  // namespace tovran
