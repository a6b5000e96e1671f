// tovran: builds the host platform, runs the door and returns its exit code.
// "--help" and "--version" as the only parameter print and end before anything is opened.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "door/run_program.h"
#include "host/host_platform.h"

namespace {

constexpr const char* kVersionText = "tovran 4.5 (TOVRAN v4.5 for POSIX systems)\n";

constexpr const char* kHelpText =
    "Usage: tovran            run as the BBS's door for the caller of the drop file\n"
    "       tovran /S [-MM/DD/YY]\n"
    "                         the SysOp's listing of every area (from that date on)\n"
    "       tovran --help | --version\n"
    "\n"
    "The door reads tovran.cfg (caller mode) or tovranno.cfg (/S) from the current\n"
    "directory. How it reaches the machine is set in the environment:\n"
    "  TOVRAN_DRIVE_<L>=DIR   host folder for DOS drive L: (unset: the host's root)\n"
    "  TOVRAN_COM<n>=DEV      the caller's line for COMn: a device or fd:N\n"
    "  TOVRAN_UART<n>=DEV     the same, through the door's own UART driver\n"
    "  TOVRAN_CONSOLE=TTY     terminal for the local console\n"
    "  TOVRAN_CHARSET=SET     the caller's terminal: cp437 (default), utf8 or auto\n"
    "  TOVRAN_EMS_PAGES=N     expanded memory pages for the swap while a child runs\n"
    "  TOVRAN_LOG=FILE        append a line per event of the call to FILE\n"
    "\n"
    "Exit codes: 0 every normal end; 2, 3, 4, 5, 100, 101, 103 the DOS error of a\n"
    "file the door needs (the message names it); 253 to 255 the door's memory could\n"
    "not be brought back after a child program. See tovran(1).\n";

// True when the parameters ask only for the help or the version text (printed here).
bool AnswerInformationRequest(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const char* text = nullptr;
  if (args[0] == "--help") text = kHelpText;
  if (args[0] == "--version") text = kVersionText;
  if (!text) return false;
  std::fputs(text, stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (AnswerInformationRequest(args)) return std::fflush(stdout) == 0 ? 0 : 1;
  auto host = tovran::CreateHostPlatform();
  int exitCode = 0;
  {
    tovran::Door door(host->Services(), std::move(args));
    door.exits.Register([&host] { host->Restore(); });
    exitCode = tovran::RunProgram(door);
  }
  host->Restore();
  return exitCode;
}
