// The SysOp's settings: every one read once, at start, from the environment into Settings, and
// the choice of each COM port's line; the words that name a setting for the SysOp are made here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tovran {

// The caller's line as the command line hands it over.
struct HostLineOptions {
  // -H: the descriptor that is the caller's line, whichever COM port the drop file names;
  // it is taken as a COM port's setting of fd:N would be.
  std::optional<int> lineHandle;
  // -T: a line handed over by descriptor (-H, or the drop file's handle) carries telnet.
  bool telnet = false;
};

struct Settings {
  // The host folder of each DOS drive letter (upper case) that has one.
  std::map<char, std::string> drives;
  // The lines named for the FOSSIL and for the door's own UART driver, by the port's number as
  // the setting spells it ("1", also "01"); a setting left empty is not there.
  std::map<std::string, std::string> comLines;
  std::map<std::string, std::string> uartLines;
  // The terminal for the local console; empty for none.
  std::string console;
  // The call log's file; empty for none.
  std::string logPath;
  CallerCharsetChoice callerCharset;
  // The caller's time left in the drop file limits the call, unless TOVRAN_TIME_LIMIT is off.
  bool callerTimeLimit = true;
  BoardSetting board;
  // Expanded memory pages (0 to 2048); none when not asked for, or asked for with a value that
  // is no such number.
  std::optional<std::uint16_t> emsPages;
  // Where programs named without a folder are looked for.
  std::string searchPath = "/bin:/usr/bin";
  // Whether the locale the SysOp's terminal runs in decodes UTF-8.
  bool consoleUtf8 = false;
};

// For --help: how -H's descriptor would be set as a COM port's line, and the settings, a line
// or a few each.
extern const char kHandleAsSetting[];
extern const char kSettingsHelp[];

// The settings of an environment ("NAME=value" entries, null-terminated as environ is); the
// first entry of a name counts, as getenv takes it.
Settings ReadSettings(char* const* environment);
Settings ReadSettings(const std::vector<std::string>& environment);

// Where the caller's line of a COM port comes from, in the order that decides it.
enum class LineSource {
  kCommandLine,     // -H
  kComSetting,      // the port's FOSSIL line setting
  kUartSetting,     // the port's UART setting: the FOSSIL gets no line then
  kDropFileHandle,  // the descriptor the drop file names
  kSystemPort,      // /dev/ttyS(n-1)
};

struct LineChoice {
  LineSource source = LineSource::kSystemPort;
  int com = 1;
  // The line as HostSerialLine::Open takes it ("fd:5,telnet", "/dev/ttyS0").
  std::string line;
  // The line named for the SysOp: "-H 5", the setting with its value, "the drop file's line
  // handle 7", or the system's port and the setting that is not set.
  std::string named;
};

// The line of COM com: -H, then the port's FOSSIL setting, then its UART setting, then the
// drop file's handle, then the system's serial port. Telnet on a descriptor handed over comes
// only from -T, never from what a drop file says of its line.
LineChoice ChooseLine(const Settings& settings, const HostLineOptions& options, int com,
                      std::optional<int> dropFileHandle = std::nullopt);

// The words for a line that cannot be had, why being the system's reason or the door's:
// "COM1: <named> cannot be opened: why" (for -H in a check of the setup, "-H 5 cannot be used:
// why").
std::string LineProblem(const LineChoice& choice, const std::string& why);
std::string CheckedLineProblem(const LineChoice& choice, const std::string& why);
// A UART setting whose line cannot be opened: the port then has no UART.
std::string UartLineProblem(const std::string& com, const std::string& value,
                            const std::string& why);

// A console or call log setting that will not do: "<setting> <path>: why".
std::string ConsoleProblem(const std::string& path, const std::string& why);
std::string CallLogProblem(const std::string& path, const std::string& why);
// The call log's setting by its name, for a finding about it.
std::string CallLogSettingName();
// How a drive letter is mapped, for the SysOp: the setting and its folder, or that it is not set.
std::string DriveSettingWords(char letter, const std::optional<std::string>& folder);

}  // namespace tovran
