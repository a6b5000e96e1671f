// Running child programs: the swapped run, the plain run in its place, and the runner's exit
// action.
#include "transfer/child_runner.h"

#include <string>

#include "serial/serial.h"
#include "terminal/output.h"
#include "transfer/swap.h"

namespace tovran {
namespace {

// The door stays in memory while the child runs.
void PlainRun(Door& door, std::string_view program, std::string_view arguments, ChildStdio stdio) {
  door.platform.exec->Execute(program, arguments.substr(0, kCommandTailMax), stdio);
}

// A program that could not be started is named for the SysOp, with where it was looked for;
// the step that wanted it then fails as it would without it.
void ReportChildProblem(Door& door) {
  std::string problem = door.platform.exec->LastProblem();
  if (!problem.empty()) TellSysOp(door, problem);
}

}  // namespace

void ChildRunnerStartup(Door& door) {
  if (door.swap.startedUp) return;
  door.swap.startedUp = true;
  door.exits.Register([&door] { SwapExitHandler(door); });
}

void SwapExitHandler(Door& door) {
  SwapRelease(door);
}

void RunChild(Door& door, std::string_view program, std::string_view arguments) {
  RunChild(door, program, arguments, ChildStdio::kConsole);
}

void RunChild(Door& door, std::string_view program, std::string_view arguments, ChildStdio stdio) {
  if (!door.platform.exec) return;
  // The texts often live in the door's own records, which leave memory with the image.
  const std::string programText(program);
  const std::string argumentText(arguments);

  const bool ready = SwapSetup(door, kSwapFileName);
  std::uint16_t result = 0;
  ComHoldForChild(door.serial);
  if (ready) result = SwapAndRun(door, programText, argumentText, stdio);
  // With no room for the image the program still runs, with the door kept in memory: an
  // archiver or protocol that silently does not run helps nobody.
  if (!ready || (result & 0xFF) != 0) {
    if (ready) door.platform.screen->ClearWindow();
    PlainRun(door, programText, argumentText, stdio);
  }
  ComReleaseAfterChild(door.serial);
  SwapRelease(door);
  ReportChildProblem(door);
}

}  // namespace tovran
