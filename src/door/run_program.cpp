// The top level of a run: exit actions, the door, and every way out caught in one place.
#include "door/run_program.h"

#include "boards/renegade/file_base.h"
#include "door/run_door.h"
#include "run/call_log_events.h"
#include "run/door_files.h"
#include "run/sysop_messages.h"
#include "terminal/output.h"
#include "transfer/child_runner.h"
#include "util/text.h"

namespace tovran {
namespace {

std::string_view DosErrorText(int err) {
  switch (err) {
    case DosNumber(kDosFileNotFound):
      return "file not found";
    case DosNumber(kDosPathNotFound):
      return "path not found";
    case DosNumber(kDosTooManyOpenFiles):
      return "too many open files";
    case DosNumber(kDosAccessDenied):
      return "file access denied";
    case DosNumber(kDosReadPastEnd):
      return "disk read error";
    case DosNumber(kDosWriteFailed):
      return "disk write error";
    case DosNumber(kDosFileNotOpen):
      return "file not open";
    case kRangeError:
      return "range check error";
    default:
      return "I/O error";
  }
}

}  // namespace

std::vector<std::string> IoStopHints(const IoStop& stop, const DosPaths* paths) {
  std::vector<std::string> hints;
  if (!stop.hint.empty()) hints.push_back(stop.hint);
  // Most stops name the DOS path that failed; where it led on this machine is the first thing
  // to check.
  const bool namesPath = !stop.what.empty() && stop.what.find(": ") == std::string::npos &&
                         stop.errorNumber != DosNumber(kDosTooManyOpenFiles) &&
                         stop.errorNumber != DosNumber(kDosFileNotOpen);
  if (paths && namesPath) {
    if (std::string where = DescribeDosPath(*paths, stop.what); !where.empty())
      hints.push_back(where);
  }
  return hints;
}

std::string IoStopLine(const IoStop& stop) {
  std::string line = "Runtime error " + IntToText(stop.errorNumber) + " (";
  line.append(DosErrorText(stop.errorNumber));
  line.append(")");
  if (!stop.what.empty()) line.append(": " + stop.what);
  return line;
}

int RunProgram(Door& door) {
  // The serial driver registers first, the child runner second; the chain runs them in the
  // opposite order, the runner's first.
  ComStartup(door.serial, door.platform);
  door.exits.Register([&door] { ComExitAction(door.serial); });
  ChildRunnerStartup(door);
  int exitCode = 0;
  std::vector<std::string> errorLines;
  bool runExitActions = true;
  try {
    RunDoor(door);
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
    if (end.skipExitActions) LogEvent(door, "the door's memory was lost while a child ran");
    // The image came back wrong or not at all: the door's records cannot be trusted, so its
    // own exit actions stay out. The platform still gives back the terminal and the line.
    runExitActions = !end.skipExitActions;
  } catch (const IoStop& stop) {
    std::vector<std::string> lines{IoStopLine(stop)};
    for (std::string& hint : IoStopHints(stop, door.platform.paths))
      lines.push_back(std::move(hint));
    TextScreen& screen = *door.platform.screen;
    screen.SetAttribute(7);
    for (const std::string& line : lines) screen.WriteLine(line);
    screen.Present();
    std::string event = "I/O stop: " + lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) event += "; " + lines[i];
    LogEvent(door, event);
    errorLines = std::move(lines);
    exitCode = stop.errorNumber;
  }
  LogEvent(door, "end: exit code " + std::to_string(exitCode));
  if (runExitActions) {
    // A listing still open for writing was not written whole: none is left to be offered.
    if (door.files.listing.IsOpen()) DeleteMadeFiles(door);
    door.exits.RunAll();
  }
  // After the exit actions, so the SysOp's console is back in its own modes; a SysOp run is
  // often a script's, which has only standard error to go by.
  for (const std::string& line : errorLines)
    SayToSysOp(door, line, {.standardError = StandardErrorWhen::kHeadlessOrSysOp, .tagged = false});
  return exitCode;
}

}  // namespace tovran
