// Reading the SysOp's settings from the environment, once, and the words that name them.
#include "host/settings.h"

#include <string_view>

#include "emulated/ems_emulated.h"
#include "host/host_screen.h"
#include "util/ascii.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

constexpr std::string_view kPrefix = "TOVRAN_";
constexpr std::string_view kCom = "TOVRAN_COM";
constexpr std::string_view kUart = "TOVRAN_UART";
constexpr std::string_view kDrive = "TOVRAN_DRIVE_";
constexpr std::string_view kCharset = "TOVRAN_CHARSET";
constexpr std::string_view kBoard = "TOVRAN_BOARD";

// The environment as getenv sees it: the first entry of each name.
using Environment = std::map<std::string, std::string, std::less<>>;

std::optional<std::string> Value(const Environment& env, std::string_view name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

std::string NonEmpty(const Environment& env, std::string_view name) {
  return Value(env, name).value_or("");
}

// The number after a line setting's prefix ("TOVRAN_COM12" gives "12"); empty for a name that
// is not such a setting.
std::string PortDigits(const std::string& name, std::string_view prefix) {
  if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return "";
  std::string digits = name.substr(prefix.size());
  return digits.find_first_not_of("0123456789") == std::string::npos ? digits : "";
}

CallerCharsetChoice DecodeCharset(const std::optional<std::string>& text) {
  CallerCharsetChoice choice;
  const std::string value = text.value_or("");
  if (value.empty() || SameIgnoringAsciiCase(value, "cp437")) {
    choice.charset = CallerCharset::kCp437;
  } else if (SameIgnoringAsciiCase(value, "utf8") || SameIgnoringAsciiCase(value, "utf-8")) {
    choice.charset = CallerCharset::kUtf8;
  } else if (SameIgnoringAsciiCase(value, "auto")) {
    choice.charset = CallerCharset::kAuto;
  } else {
    const std::string name(kCharset);
    choice.told = name + "=" + value + " is not cp437, utf8 or auto; the caller gets code page 437";
    choice.finding =
        name + ": \"" + value + "\" is not cp437, utf8 or auto: the caller gets code page 437";
  }
  return choice;
}

BoardSetting DecodeBoard(const std::string& value) {
  struct Named {
    std::string_view name;
    BoardKind kind;
  };
  static constexpr Named kBoards[] = {
      {"renegade", BoardKind::kRenegade}, {"synchronet", BoardKind::kSynchronet},
      {"enigma", BoardKind::kEnigma},     {"wwiv", BoardKind::kWwiv},
      {"filesbbs", BoardKind::kFilesBbs},
  };
  BoardSetting setting;
  if (value.empty()) return setting;
  for (const Named& board : kBoards) {
    if (SameIgnoringAsciiCase(value, board.name)) {
      setting.forced = board.kind;
      setting.told = std::string(kBoard) + "=" + std::string(board.name);
      return setting;
    }
  }
  setting.finding = std::string(kBoard) + ": \"" + value +
                    "\" is not renegade, synchronet, enigma, wwiv or filesbbs: the door finds "
                    "the board from the BBS's folder";
  return setting;
}

// 0 to the emulation's most pages, in digits alone.
std::optional<std::uint16_t> DecodeEmsPages(const std::string& text) {
  if (text.empty()) return std::nullopt;
  unsigned long pages = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    pages = pages * 10 + static_cast<unsigned long>(c - '0');
    if (pages > kMaxEmulatedPages) return std::nullopt;
  }
  return static_cast<std::uint16_t>(pages);
}

// "off" in any case; every other value, and none, leaves the setting on.
bool IsOff(const std::optional<std::string>& value) {
  if (!value || value->size() != 3) return false;
  std::string lower = *value;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "off";
}

const char* OrNull(const Environment& env, std::string_view name) {
  auto it = env.find(name);
  return it == env.end() ? nullptr : it->second.c_str();
}

Settings Decode(const Environment& env) {
  Settings settings;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string folder = NonEmpty(env, std::string(kDrive) + letter);
    if (!folder.empty()) settings.drives[letter] = folder;
  }
  for (const auto& [name, value] : env) {
    if (value.empty()) continue;
    if (std::string n = PortDigits(name, kCom); !n.empty()) settings.comLines[n] = value;
    if (std::string n = PortDigits(name, kUart); !n.empty()) settings.uartLines[n] = value;
  }
  settings.console = NonEmpty(env, std::string(kPrefix) + "CONSOLE");
  settings.logPath = NonEmpty(env, std::string(kPrefix) + "LOG");
  settings.callerCharset = DecodeCharset(Value(env, kCharset));
  settings.callerTimeLimit = !IsOff(Value(env, std::string(kPrefix) + "TIME_LIMIT"));
  settings.board = DecodeBoard(NonEmpty(env, std::string(kBoard)));
  settings.emsPages = DecodeEmsPages(NonEmpty(env, std::string(kPrefix) + "EMS_PAGES"));
  if (std::optional<std::string> path = Value(env, "PATH")) settings.searchPath = *path;
  settings.consoleUtf8 =
      LocaleIsUtf8(OrNull(env, "LC_ALL"), OrNull(env, "LC_CTYPE"), OrNull(env, "LANG"));
  return settings;
}

void Take(Environment& env, std::string_view entry) {
  std::size_t equals = entry.find('=');
  if (equals == std::string_view::npos) return;
  env.emplace(std::string(entry.substr(0, equals)), std::string(entry.substr(equals + 1)));
}

std::string Setting(std::string_view prefix, int com) {
  return std::string(prefix) + std::to_string(com);
}

std::string Handed(int fd, bool telnet) {
  return "fd:" + std::to_string(fd) + (telnet ? ",telnet" : "");
}

}  // namespace

const char kHandleAsSetting[] = "TOVRAN_COM<n>=fd:FD";
const char kSettingsHelp[] =
    "  TOVRAN_DRIVE_<L>=DIR   host folder for DOS drive L: (unset: the host's root)\n"
    "  TOVRAN_COM<n>=DEV      the caller's line for COMn: a device, fd:N,\n"
    "                         tcp:HOST:PORT, unix:PATH, or stdio (read from\n"
    "                         standard input, written to standard output); ,telnet\n"
    "                         after it when the line carries telnet\n"
    "  TOVRAN_UART<n>=DEV     the same, through the door's own UART driver\n"
    "  TOVRAN_CONSOLE=TTY     terminal for the local console\n"
    "  TOVRAN_CHARSET=SET     the caller's terminal: cp437 (default), utf8 or auto\n"
    "  TOVRAN_BOARD=KIND      the BBS whose files are read: renegade, synchronet,\n"
    "                         enigma, wwiv or filesbbs (unset: found from its folder)\n"
    "  TOVRAN_EMS_PAGES=N     expanded memory pages for the swap while a child runs\n"
    "  TOVRAN_LOG=FILE        append a line per event of the call to FILE\n"
    "  TOVRAN_TIME_LIMIT=off  the caller's time left in the drop file does not\n"
    "                         limit the call\n";

Settings ReadSettings(char* const* environment) {
  Environment env;
  for (char* const* entry = environment; entry && *entry; ++entry) Take(env, *entry);
  return Decode(env);
}

Settings ReadSettings(const std::vector<std::string>& environment) {
  Environment env;
  for (const std::string& entry : environment) Take(env, entry);
  return Decode(env);
}

LineChoice ChooseLine(const Settings& settings, const HostLineOptions& options, int com,
                      std::optional<int> dropFileHandle) {
  LineChoice choice;
  choice.com = com;
  const std::string n = std::to_string(com);
  if (options.lineHandle) {
    choice.source = LineSource::kCommandLine;
    choice.line = Handed(*options.lineHandle, options.telnet);
    choice.named = "-H " + std::to_string(*options.lineHandle);
  } else if (auto it = settings.comLines.find(n); it != settings.comLines.end()) {
    choice.source = LineSource::kComSetting;
    choice.line = it->second;
    choice.named = Setting(kCom, com) + "=" + it->second;
  } else if (auto uart = settings.uartLines.find(n); uart != settings.uartLines.end()) {
    choice.source = LineSource::kUartSetting;
    choice.line = uart->second;
    choice.named = Setting(kUart, com) + "=" + uart->second;
  } else if (dropFileHandle) {
    choice.source = LineSource::kDropFileHandle;
    choice.line = Handed(*dropFileHandle, options.telnet);
    choice.named = "the drop file's line handle " + std::to_string(*dropFileHandle);
  } else {
    choice.source = LineSource::kSystemPort;
    choice.line = "/dev/ttyS" + std::to_string(com - 1);
    choice.named = choice.line + " (" + Setting(kCom, com) + " is not set)";
  }
  return choice;
}

std::string LineProblem(const LineChoice& choice, const std::string& why) {
  return "COM" + std::to_string(choice.com) + ": " + VisibleUtf8(choice.named) +
         " cannot be opened: " + why;
}

std::string CheckedLineProblem(const LineChoice& choice, const std::string& why) {
  if (choice.source == LineSource::kCommandLine)
    return VisibleUtf8(choice.named) + " cannot be used: " + why;
  return LineProblem(choice, why);
}

std::string UartLineProblem(const std::string& com, const std::string& value,
                            const std::string& why) {
  return std::string(kUart) + com + "=" + VisibleUtf8(value) + " cannot be opened: " + why +
         "; no UART on COM" + com;
}

std::string ConsoleProblem(const std::string& path, const std::string& why) {
  return std::string(kPrefix) + "CONSOLE " + VisibleUtf8(path) + ": " + why;
}

std::string CallLogProblem(const std::string& path, const std::string& why) {
  return std::string(kPrefix) + "LOG " + VisibleUtf8(path) + ": " + why +
         "; running without the call log";
}

std::string CallLogSettingName() {
  return std::string(kPrefix) + "LOG";
}

std::string DriveSettingWords(char letter, const std::optional<std::string>& folder) {
  const std::string setting = std::string(kDrive) + letter;
  return folder ? setting + "=" + *folder : setting + " is not set";
}

}  // namespace tovran
