// The SysOp's command-line run: its date parameter and tovranno.cfg.
#include "config/sysop_config.h"

#include <algorithm>
#include <string>

#include "config/door_config.h"
#include "run/sysop_messages.h"
#include "terminal/output.h"
#include "util/dates.h"
#include "util/text.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

constexpr std::uint8_t kYellow = 14;
constexpr std::string_view kSysOpConfigName = "tovranno.cfg";

// The characters before the first comma and those after it; with no comma, nothing before
// and the whole line after.
void SplitAtComma(std::string_view line, std::string_view& before, std::string_view& after) {
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) {
    before = {};
    after = line;
  } else {
    before = line.substr(0, comma);
    after = line.substr(comma + 1);
  }
}

bool Digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// MM/DD/YY with a month and a day that can be.
bool CleanDate(std::string_view date) {
  if (date.size() != 8 || date[2] != '/' || date[5] != '/') return false;
  if (!Digits(date.substr(0, 2)) || !Digits(date.substr(3, 2)) || !Digits(date.substr(6, 2)))
    return false;
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  const int day = (date[3] - '0') * 10 + (date[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

std::string SysOpDateProblem(std::string_view parameter) {
  if (parameter.empty()) return {};
  const std::string_view rest = parameter.substr(1, 20);
  // The scan reads a one-digit month or day as it reads the BBS's own dates.
  const std::string read = PadDate(rest);
  const bool date = CleanDate(read);
  const std::string quoted = "/S date \"" + VisibleUtf8(parameter) + "\"";
  const std::string noDate =
      "reads \"" + VisibleUtf8(rest) + "\", no date: all or no files may be listed";
  if (parameter.front() >= '0' && parameter.front() <= '9') {
    return quoted + " has no leading -: the door drops the \"" +
           VisibleUtf8(parameter.substr(0, 1)) + "\" and " + (date ? "lists from " + read : noDate);
  }
  if (date) return {};
  return quoted + " is not -MM/DD/YY: the door " + noDate;
}

void ParseSysOpDate(Door& door) {
  DoorState& s = door.state;
  if (!s.SysOpMode) return;
  if (std::string problem = SysOpDateProblem(s.SysOpDateText.View()); !problem.empty()) {
    // A script that starts the run at a console may still keep standard error elsewhere.
    SayToSysOp(
        door, problem,
        {.onScreen = true, .inLog = true, .standardError = StandardErrorWhen::kNotOnConsole});
  }
  std::string rest(s.SysOpDateText.View().substr(s.SysOpDateText.empty() ? 0 : 1));
  s.SysOpDateText = rest;
  s.ScanDate = rest;
}

void LoadSysOpConfig(Door& door) {
  if (!door.state.SysOpMode) return;
  TextScreen& screen = *door.platform.screen;
  screen.WriteLine("");
  LocalWriteLine(door, kYellow, "SysOp Commandline Mode Activated!!!");
  screen.WriteLine("");
  ReadSysOpConfigFile(door, [&door, &screen] {
    screen.Present();
    ReadingPause(door, 1000);
  });
}

void ReadSysOpConfigFile(Door& door, const std::function<void()>& afterOpen) {
  DoorState& s = door.state;
  DoorConfig& c = door.config;
  TextReader& cfg = door.files.tovranNoCfg;
  CheckIo(cfg.Open(*door.platform.files, kSysOpConfigName), std::string(kSysOpConfigName));
  if (afterOpen) afterOpen();

  c.BbsPath = UpperText(cfg.ReadLine(40));
  c.ListingPath = UpperText(cfg.ReadLine(40));
  c.HeaderPath = cfg.ReadLine(40);
  c.FooterPath = cfg.ReadLine(40);

  std::string archive = cfg.ReadLine(80);
  s.CompressListing = false;
  if (!archive.empty() && archive[0] != ' ') {
    s.CompressListing = true;
    s.ArchiverChoice = 1;
    c.ArchiverCount = 1;
    c.ArchiveBase = UpperText(archive.substr(0, 40));
  }
  std::string archiver = cfg.ReadLine(80);
  if (s.CompressListing) {
    std::string_view extension, command;
    SplitAtComma(archiver, extension, command);
    c.Archivers[1].Extension = extension;
    c.Archivers[1].Command = command;
  }

  c.ExcludedCount = static_cast<std::int16_t>(StrictTextToInt(cfg.ReadLine(80)));
  // The table holds 50 names; the scan looks at no more than that.
  int names = c.ExcludedCount < kMaxExcluded ? c.ExcludedCount : kMaxExcluded;
  for (int j = 1; j <= names; ++j) {
    const std::string name = cfg.ReadLine(255);
    c.ExcludedDirNames[j] = ExcludedDirName(name);
    c.ExcludedCodes[j] = ExcludedCode(name);
  }
  // A read that failed part way ended the file early: that is a failed step, not its end.
  DosError err = cfg.LastError();
  cfg.Close();
  CheckIo(err, std::string(kSysOpConfigName));
}

}  // namespace tovran
