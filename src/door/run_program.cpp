// The top level of a run: exit actions, the door, and every way out caught in one place.
#include "door/run_program.h"

#include <cstdio>

#include "door/run_door.h"
#include "run/door_files.h"
#include "terminal/output.h"
#include "transfer/child_runner.h"
#include "util/text.h"

namespace tovran {
namespace {

std::string_view DosErrorText(int err) {
  switch (err) {
    case DosNumber(kDosFileNotFound): return "file not found";
    case DosNumber(kDosPathNotFound): return "path not found";
    case DosNumber(kDosTooManyOpenFiles): return "too many open files";
    case DosNumber(kDosAccessDenied): return "file access denied";
    case DosNumber(kDosReadPastEnd): return "disk read error";
    case DosNumber(kDosWriteFailed): return "disk write error";
    case DosNumber(kDosFileNotOpen): return "file not open";
    default: return "I/O error";
  }
}

}  // namespace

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
  std::string errorLine;
  bool runExitActions = true;
  try {
    RunDoor(door);
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
    // The image came back wrong or not at all: the door's records cannot be trusted, so its
    // own exit actions stay out. The platform still gives back the terminal and the line.
    runExitActions = !end.skipExitActions;
  } catch (const IoStop& stop) {
    errorLine = IoStopLine(stop);
    TextScreen& screen = *door.platform.screen;
    screen.SetAttribute(7);
    screen.WriteLine(errorLine);
    screen.Present();
    exitCode = stop.errorNumber;
  }
  if (runExitActions) {
    // A listing still open for writing was not written whole: none is left to be offered.
    if (door.files.listing.IsOpen()) DeleteListing(door);
    door.exits.RunAll();
  }
  // After the exit actions, so the SysOp's console is back in its own modes; a SysOp run is
  // often a script's, which has only standard error to go by.
  if (!errorLine.empty() && (door.platform.headless || door.state.SysOpMode))
    std::fprintf(stderr, "%s\n", errorLine.c_str());
  return exitCode;
}

}  // namespace tovran
