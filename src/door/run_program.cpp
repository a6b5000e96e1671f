// The top level of a run: exit actions, the door, and every way out caught in one place.
#include "door/run_program.h"

#include <cstdio>

#include "door/run_door.h"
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
  bool runExitActions = true;
  try {
    RunDoor(door);
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
    // The image came back wrong or not at all: the door's records cannot be trusted, so its
    // own exit actions stay out. The platform still gives back the terminal and the line.
    runExitActions = !end.skipExitActions;
  } catch (const IoStop& stop) {
    std::string line = IoStopLine(stop);
    TextScreen& screen = *door.platform.screen;
    screen.SetAttribute(7);
    screen.WriteLine(line);
    screen.Present();
    if (door.platform.headless) std::fprintf(stderr, "%s\n", line.c_str());
    exitCode = stop.errorNumber;
  }
  if (runExitActions) door.exits.RunAll();
  return exitCode;
}

}  // namespace tovran
