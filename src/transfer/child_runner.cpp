// Running child programs: the swapped run, the plain run in its place, and the runner's exit
// action.
#include "transfer/child_runner.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_exec.h"
#include "serial/serial.h"
#include "terminal/ending.h"
#include "terminal/output.h"
#include "transfer/swap.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

// The arguments of a command line are at most 80 characters (ArgumentText).
constexpr std::size_t kArgumentTextMax = 80;
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kLightGrey = 7;

// The door stays in memory while the child runs.
void PlainRun(Door& door, std::string_view program, std::string_view arguments, ChildStdio stdio,
              const std::vector<std::string>& ownPaths, const std::string& bareName) {
  door.platform.exec->Execute(program, arguments.substr(0, kCommandTailMax), stdio, ownPaths,
                              bareName);
}

// The SysOp learns once per run that a path reached the child shortened, on the console the
// child is about to use; the caller is told nothing.
void NoteCutCommandLine(Door& door, std::string_view program, std::string_view arguments) {
  if (door.swap.cutNoticeShown) return;
  door.swap.cutNoticeShown = true;
  LocalWriteLine(door, kYellow, "The command line was cut to 80 characters of arguments:");
  std::string line(program);
  line.append(arguments);
  LocalWriteLine(door, kLightGrey, line);
}

// A program that could not be started is named for the SysOp, with where it was looked for;
// the step that wanted it then fails as it would without it.
void ReportChildProblem(Door& door) {
  std::string problem = door.platform.exec->LastProblem();
  if (!problem.empty()) TellSysOp(door, VisibleUtf8(problem));
}

}  // namespace

std::string ChildOutcome(const Door& door) {
  const DosExec* exec = door.platform.exec;
  if (!exec) return "no child programs here";
  if (exec->LastEnding() == ChildEnding::kNotStarted) {
    std::string problem = exec->LastProblem();
    return problem.empty() ? "could not be started" : VisibleUtf8(problem);
  }
  std::string text;
  for (const std::string& piece : exec->LastCommand()) {
    if (!text.empty()) text.push_back(' ');
    text.append(VisibleUtf8(piece));
  }
  const int code = exec->LastExitCode();
  text += ", exit code " + std::to_string(code);
  if (exec->LastEnding() == ChildEnding::kBroken) text += " (ended by a signal)";
  if (code != 0) {
    if (std::string said = exec->LastOutputLine(); !said.empty())
      text += "; it said: " + VisibleUtf8(said);
  }
  return text;
}

std::vector<std::string> OwnPathsAsPassed(std::string_view arguments,
                                          const std::vector<std::string>& ownPaths, bool& cut) {
  cut = false;
  const std::vector<std::string> pieces = SplitCommandTail(arguments);
  // A text short of the limit was not cut; at the limit, the last piece may be a path's start.
  const bool full = arguments.size() >= kArgumentTextMax;
  const bool endsInPiece = !arguments.empty() && arguments.back() != ' ';
  std::vector<std::string> passed;
  for (const std::string& path : ownPaths) {
    if (path.empty()) continue;
    if (std::find(pieces.begin(), pieces.end(), path) != pieces.end()) {
      passed.push_back(path);
      continue;
    }
    if (!full) continue;
    cut = true;
    if (endsInPiece && !pieces.empty() && path.size() > pieces.back().size() &&
        path.compare(0, pieces.back().size(), pieces.back()) == 0)
      passed.push_back(pieces.back());
  }
  return passed;
}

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

void RunChild(Door& door, std::string_view program, std::string_view arguments, ChildStdio stdio,
              const std::vector<std::string>& ownPaths, const std::string& bareName) {
  if (!door.platform.exec) return;
  // The texts often live in the door's own records, which leave memory with the image.
  const std::string programText(program);
  const std::string argumentText(arguments);
  bool cut = false;
  const std::vector<std::string> passed = OwnPathsAsPassed(argumentText, ownPaths, cut);
  if (cut) NoteCutCommandLine(door, programText, argumentText);
  // Only a file that reached the child whole can be given by its bare name.
  const std::string beside =
      std::find(passed.begin(), passed.end(), bareName) != passed.end() ? bareName : "";

  const bool ready = SwapSetup(door, kSwapFileName);
  std::uint16_t result = 0;
  ComHoldForChild(door.serial);
  if (ready) result = SwapAndRun(door, programText, argumentText, stdio, passed, beside);
  // With no room for the image the program still runs, with the door kept in memory: an
  // archiver or protocol that silently does not run helps nobody.
  if (!ready || (result & 0xFF) != 0) {
    if (ready) door.platform.screen->ClearWindow();
    PlainRun(door, programText, argumentText, stdio, passed, beside);
  }
  ComReleaseAfterChild(door.serial);
  SwapRelease(door);
  ReportChildProblem(door);
  // A stop request or a hang-up that came while the child ran has ended the child as well;
  // the run ends as it would have at the next prompt, with the pass's files deleted.
  if (door.platform.process && door.platform.process->StopRequested())
    CloseDown(door, "stopped by a signal");
  if (door.state.Remote && !ComCarrier(door.serial)) CloseDown(door, "carrier lost");
}

}  // namespace tovran
