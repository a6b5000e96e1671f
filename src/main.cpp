// tovran: builds the host platform, runs the door and returns its exit code.
// "--help" and "--version" as the only parameter print and end before anything is opened.
#include <fcntl.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "config/command_line.h"
#include "door/run_program.h"
#include "door/setup_check.h"
#include "host/host_line.h"
#include "host/host_platform.h"
#include "host/settings.h"
#include "platform/standard_error.h"

extern char** environ;

namespace {

constexpr const char* kVersionText = "tovran 4.5 (TOVRAN v4.5 for POSIX systems)\n";

constexpr const char* kHelpText =
    "Usage: tovran            run as the BBS's door for the caller of the drop file\n"
    "       tovran [-D FILE] [-N NODE] [-H FD] [-T]\n"
    "                         the same, as a BBS starts a door kit's door:\n"
    "  -D FILE                the drop file (DOOR32.SYS, DOOR.SYS or DORINFOn.DEF,\n"
    "                         told by its name), in place of line 5 of tovran.cfg\n"
    "  -N NODE                the node number: *N in tovran.cfg's listing, drop file\n"
    "                         and archive paths stands for it\n"
    "  -H FD                  the caller's line is descriptor FD, as with\n"
    "                         %s\n"
    "  -T                     that line (or the drop file's handle) carries telnet\n"
    "       tovran /S [-MM/DD/YY]\n"
    "                         the SysOp's listing of every area (from that date on)\n"
    "       tovran --check [/S]\n"
    "                         reads what a call (a /S run) would read and tells what is\n"
    "                         wrong; changes nothing (exit 0: nothing found, 1: findings)\n"
    "       tovran --help | --version\n"
    "\n"
    "The door reads tovran.cfg (caller mode) or tovranno.cfg (/S) from the current\n"
    "directory. How it reaches the machine is set in the environment:\n"
    "%s"
    "\n"
    "Exit codes: 0 every normal end; 2, 3, 4, 5, 100, 101, 103 the DOS error of a\n"
    "file the door needs (the message names it); 2 also a wrong command line (the\n"
    "message names the option); 253 to 255 the door's memory could not be brought\n"
    "back after a child program. See tovran(1).\n";

// A command line the door cannot use ends it with this code before anything is opened.
constexpr int kCommandLineExitCode = 2;

// True when the parameters ask only for the help or the version text (printed here).
bool AnswerInformationRequest(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  if (args[0] == "--help") {
    // The settings' names and their lines are told where they are read.
    std::printf(kHelpText, tovran::kHandleAsSetting, tovran::kSettingsHelp);
    return true;
  }
  if (args[0] != "--version") return false;
  std::fputs(kVersionText, stdout);
  return true;
}

tovran::HostLineOptions LineOptionsOf(const tovran::CommandLine& commandLine) {
  tovran::HostLineOptions options;
  options.lineHandle = commandLine.lineHandle;
  options.telnet = commandLine.telnet;
  return options;
}

// "--check": the findings on standard output, one a line; exit 1 when there are any.
int CheckSetupAndSay(std::vector<std::string> args) {
  args.erase(args.begin());
  const tovran::CommandLine commandLine = tovran::ParseCommandLine(args);
  if (!commandLine.error.empty()) {
    std::printf("the command line: %s\n", commandLine.error.c_str());
    return 1;
  }
  const tovran::Settings settings = tovran::ReadSettings(environ);
  auto host = tovran::CreateCheckPlatform(settings);
  tovran::SetupHostChecks hostChecks;
  const tovran::HostLineOptions lineOptions = LineOptionsOf(commandLine);
  hostChecks.lineProblem = [&settings, &lineOptions](int com) {
    return tovran::LineProblemFound(settings, lineOptions, com);
  };
  std::vector<std::string> findings;
  {
    tovran::Door door(host->Services(), args);
    findings = tovran::CheckSetup(door, hostChecks);
  }
  const std::vector<std::string>& params = commandLine.parameters;
  const bool sysop = !params.empty() && (params[0] == "/S" || params[0] == "/s");
  for (const std::string& finding : findings) std::printf("%s\n", finding.c_str());
  if (findings.empty())
    std::printf("tovran --check: nothing wrong found in %s and the files it names\n",
                sysop ? "tovranno.cfg" : "tovran.cfg");
  if (std::fflush(stdout) != 0) return 1;
  return findings.empty() ? 0 : 1;
}

// The command line's options checked before anything is opened; false (said on standard
// error) when they cannot be used.
bool CheckCommandLine(const tovran::CommandLine& line) {
  std::string error = line.error;
  // A descriptor the BBS did not hand over is a mistake in the door's command line, not a
  // line that hung up.
  if (error.empty() && line.lineHandle && ::fcntl(*line.lineHandle, F_GETFD) < 0)
    error = "-H " + std::to_string(*line.lineHandle) + ": descriptor " +
            std::to_string(*line.lineHandle) + " is not open";
  if (error.empty()) return true;
  tovran::TellOnStandardError(error + "\nTry 'tovran --help' for the options.");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (AnswerInformationRequest(args)) return std::fflush(stdout) == 0 ? 0 : 1;
  if (!args.empty() && args[0] == "--check") return CheckSetupAndSay(std::move(args));
  const tovran::CommandLine commandLine = tovran::ParseCommandLine(args);
  if (!CheckCommandLine(commandLine)) return kCommandLineExitCode;
  auto host = tovran::CreateHostPlatform(tovran::ReadSettings(environ), LineOptionsOf(commandLine));
  int exitCode = 0;
  {
    tovran::Door door(host->Services(), std::move(args));
    door.exits.Register([&host] { host->Restore(); });
    // The setup's findings open the call log, one line each.
    tovran::LogSetupFindings(door);
    exitCode = tovran::RunProgram(door);
  }
  host->Restore();
  return exitCode;
}
