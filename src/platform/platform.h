// Everything that stands in for DOS and the PC, handed to the door as one bundle.
#pragma once

#include <optional>
#include <string>

#include "platform/dos_paths.h"
#include "platform/files.h"
#include "platform/fossil.h"
#include "platform/line_handoff.h"
#include "platform/pc_bus.h"
#include "platform/pending_events.h"
#include "platform/services.h"
#include "platform/text_screen.h"

namespace tovran {

class Board;
class CallLog;
struct Door;
class DosExec;
class Ems;

// The character set the SysOp sets for callers' terminals.
enum class CallerCharset { kCp437, kUtf8, kAuto };

struct CallerCharsetChoice {
  CallerCharset charset = CallerCharset::kCp437;
  // For a setting that names no character set (the caller then gets code page 437): what the
  // SysOp is told at the call, and the check of the setup's finding; both empty otherwise.
  std::string told;
  std::string finding;
};

// The BBSes whose boards the door reads.
enum class BoardKind { kRenegade, kSynchronet, kEnigma, kWwiv, kFilesBbs };

// The board the SysOp sets; found from the BBS's folder when not set.
struct BoardSetting {
  std::optional<BoardKind> forced;
  // For a setting that names one: the setting and the board it names, as the settings word it, for
  // the SysOp's word of why the door reads that board.
  std::string told;
  // For a setting that names no board (the door then finds it itself): the check's finding.
  std::string finding;
};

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
  // Raised by the host's signals and waits; null where nothing raises it (every poll then
  // asks each source itself).
  PendingEvents* events = nullptr;
  // True when there is no local console (output goes to the cell model only); the I/O stop's
  // line then goes to standard error as well.
  bool headless = false;
  // True when standard error is the local console's own terminal: what the screen shows at
  // the end stays there, and is not said on standard error a second time.
  bool errorsOnConsole = false;
  CallerCharsetChoice callerCharset;
  // The caller's time left, as the drop file gives it, limits the call; false when the SysOp
  // has turned that off.
  bool callerTimeLimit = true;
  BoardSetting board;
};

}  // namespace tovran
