// The ways home to the BBS.
#include "terminal/ending.h"

#include "run/call_log_events.h"
#include "run/door_files.h"
#include "terminal/output.h"

namespace tovran {

void EndRun(Door& door, PassFiles passFiles) {
  CloseAllFiles(door);
  if (passFiles == PassFiles::kDelete) DeleteListingAndArchive(door);
  RestoreScreen(door);
  throw ProgramEnd{0};
}

void ReturnToBbs(Door& door) {
  LogEvent(door, door.state.SysOpMode ? "the SysOp's run ended" : "returned to the BBS");
  WriteLine(door, "");
  if (!door.state.SysOpMode && !door.state.AnsiPrefix.empty()) {
    std::string reset = door.state.AnsiPrefix.Str();
    reset.append("0;37m");
    WriteLine(door, reset);
  }
  EndRun(door);
}

void RerunOrQuit(Door& door, bool rerun, PassMade made) {
  EchoChoice(door, ColorRole::kHotKey, rerun ? "Rerun TOVRAN" : "Quit to BBS", true);
  if (made == PassMade::kListing) {
    DeleteListing(door);
  } else {
    DeleteListingAndArchive(door);
  }
  if (rerun) throw NewPass{};
  ReturnToBbs(door);
}

void CloseDown(Door& door, std::string_view why) {
  LogEvent(door, std::string("closed down: ") + std::string(why));
  EndRun(door, PassFiles::kDelete);
}

}  // namespace tovran
