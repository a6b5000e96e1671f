// Finding, opening and reading the drop file by its layout's table, and closing it.
#include "config/drop_file.h"

#include <array>

#include "config/command_line.h"
#include "config/door_config.h"
#include "util/text.h"

namespace tovran {
namespace {

// DORINFOn.DEF: line 4 the port (COM1), line 5 the rate (38400 BAUD,N,8,1), lines 7 and 8 the
// first and last name, line 12 the minutes left.
constexpr std::array kDorInfoLayout{
    DropLine{4, DropField::kComPort, 10},      DropLine{5, DropField::kRate, 10},
    DropLine{7, DropField::kFirstName, 40},    DropLine{8, DropField::kLastName, 40},
    DropLine{12, DropField::kMinutesLeft, 10},
};

// DOOR.SYS: line 1 the port (COM1:, COM0: for a local call), line 2 the rate, line 4 the
// node, line 10 the user's full name, line 15 his security level, lines 18 and 19 the seconds
// and the minutes left, line 20 his graphics, line 26 his record number, line 36 his alias.
constexpr std::array kDoorSysLayout{
    DropLine{1, DropField::kComPort, 10},      DropLine{2, DropField::kRate, 10},
    DropLine{4, DropField::kNode, 10},         DropLine{10, DropField::kUserName, 40},
    DropLine{15, DropField::kSecurity, 10},    DropLine{18, DropField::kSecondsLeft, 10},
    DropLine{19, DropField::kMinutesLeft, 10}, DropLine{20, DropField::kGraphics, 10},
    DropLine{26, DropField::kUserNumber, 10},  DropLine{36, DropField::kAlias, 40},
};

// DOOR32.SYS: line 1 the line's kind, line 2 its handle, line 3 the rate, line 5 the user's
// record number, line 6 his real name, line 7 his alias, line 8 his security level, line 9 the
// minutes left, line 10 his emulation, line 11 the node. (DORINFO's lines 10 and 11 would tell
// the graphics and the security too; they are not read.)
constexpr std::array kDoor32Layout{
    DropLine{1, DropField::kLineKind, 10},  DropLine{2, DropField::kLineHandle, 10},
    DropLine{3, DropField::kRate, 10},      DropLine{5, DropField::kUserNumber, 10},
    DropLine{6, DropField::kUserName, 40},  DropLine{7, DropField::kAlias, 40},
    DropLine{8, DropField::kSecurity, 10},  DropLine{9, DropField::kMinutesLeft, 10},
    DropLine{10, DropField::kGraphics, 10}, DropLine{11, DropField::kNode, 10},
};

// Each layout goes down the file and reads its first part before its second, which the
// reading of the second part from where the first stopped relies on.
template <std::size_t N>
constexpr bool GoesDown(const std::array<DropLine, N>& layout) {
  for (std::size_t i = 1; i < N; ++i) {
    if (layout[i].line <= layout[i - 1].line) return false;
    if (PartOf(layout[i].field) == DropFilePart::kPortAndRate &&
        PartOf(layout[i - 1].field) == DropFilePart::kCallerName)
      return false;
  }
  return true;
}
static_assert(GoesDown(kDorInfoLayout) && GoesDown(kDoorSysLayout) && GoesDown(kDoor32Layout));

// A number of a drop file's line (a handle, a node, a record number): digits with blanks
// around them at most; nullopt for anything else.
std::optional<std::int32_t> DropNumber(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t last = text.find_last_not_of(' ');
  return WholeNumber(text.substr(first, last - first + 1));
}

// A day of minutes and more is the BBS's way of saying "no limit" as often as a real limit;
// beyond this many the door takes none (and the seconds cannot overflow).
constexpr std::int32_t kMaxMinutesLeft = 10'000'000;

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The lines of the name as read, until the name is made of them.
struct NameLines {
  std::string first;
  std::string last;
  std::string alias;
};

void TakeLine(DropFileFacts& facts, NameLines& name, DropField field, std::string line) {
  switch (field) {
    case DropField::kComPort:
      facts.comPort = ComPortFromLine(line);
      break;
    case DropField::kLineKind: {
      // The file names no COM port: a remote call is on COM1. The kind says only whether the
      // call is local: whether the line carries telnet is the SysOp's to say, since BBSes
      // hand over sockets both with telnet and without.
      std::optional<std::int32_t> kind = DropNumber(line);
      facts.comPort = kind && *kind != 0 ? 1 : 0;
      break;
    }
    case DropField::kLineHandle:
      facts.lineHandle = DropNumber(line);
      break;
    case DropField::kRate:
      facts.rateText = line;
      facts.rate = LineRateFromText(facts.rateText.View());
      facts.bitsPerSecond = BitsPerSecondFromText(facts.rateText.View());
      break;
    case DropField::kSecondsLeft:
      // A line that is no number leaves the time to the minutes' line.
      if (std::optional<std::int32_t> seconds = DropNumber(line)) facts.secondsLeft = *seconds;
      break;
    case DropField::kMinutesLeft: {
      std::optional<std::int32_t> minutes = DropNumber(line);
      if (minutes && !facts.secondsLeft && *minutes <= kMaxMinutesLeft)
        facts.secondsLeft = *minutes * 60;
      break;
    }
    case DropField::kNode: {
      // The node's range is -N's: a number beyond it names no node, as one below 1 does.
      std::optional<std::int32_t> node = DropNumber(line);
      facts.node = node && *node > 0 && *node <= kMaxNodeNumber ? *node : 0;
      break;
    }
    case DropField::kUserNumber:
      facts.userNumber = DropNumber(line).value_or(0);
      break;
    case DropField::kFirstName:
    case DropField::kUserName:
      name.first = std::move(line);
      break;
    case DropField::kLastName:
      name.last = std::move(line);
      break;
    case DropField::kAlias:
      name.alias = std::move(line);
      break;
    case DropField::kSecurity:
      facts.security = DropNumber(line).value_or(-1);
      break;
    case DropField::kGraphics: {
      // DOOR.SYS says GR for graphics, NG for none (7E: 7-bit, none); the others a number,
      // 0 for none.
      const std::string_view text = line;
      if (text.rfind("GR", 0) == 0) {
        facts.graphics = 1;
      } else if (text.rfind("NG", 0) == 0 || text.rfind("7E", 0) == 0) {
        facts.graphics = 0;
      } else if (std::optional<std::int32_t> mode = DropNumber(line)) {
        facts.graphics = *mode != 0 ? 1 : 0;
      }
      break;
    }
  }
}

void SkipLines(TextReader& drop, int count) {
  for (int i = 0; i < count; ++i) drop.ReadLine(0);
}

}  // namespace

std::span<const DropLine> DropFileLayout(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::kDoorSys:
      return kDoorSysLayout;
    case DropFileKind::kDoor32:
      return kDoor32Layout;
    case DropFileKind::kDorInfo:
      break;
  }
  return kDorInfoLayout;
}

DropFileKind DropFileKindOf(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  std::string name = UpperText(cut == std::string_view::npos ? path : path.substr(cut + 1));
  if (name == "DOOR32.SYS") return DropFileKind::kDoor32;
  if (name == "DOOR.SYS") return DropFileKind::kDoorSys;
  return DropFileKind::kDorInfo;
}

DropFileFacts ReadDropLines(TextReader& drop, DropFileKind kind, DropFilePart part) {
  DropFileFacts facts;
  NameLines name;
  int next = 1;  // the line the file stands at
  for (const DropLine& row : DropFileLayout(kind)) {
    if (PartOf(row.field) != part) {
      // The first part's lines were read before the second part is.
      if (part == DropFilePart::kCallerName) next = row.line + 1;
      continue;
    }
    SkipLines(drop, row.line - next);
    TakeLine(facts, name, row.field, drop.ReadLine(row.capacity));
    next = row.line + 1;
  }
  // The name compared with users.dat: the alias where the file gives one, else the name.
  if (part == DropFilePart::kCallerName)
    facts.callerName = IsBlank(name.alias) ? CallerNameFrom(name.first, name.last)
                                           : CallerNameFrom(name.alias, "");
  return facts;
}

void OpenDropFile(Door& door) {
  if (door.state.SysOpMode) return;
  DoorConfig& config = door.config;
  // The drop file itself tells the node only once it is open: here only -N can fill it in.
  if (door.state.DropFileOption.View().empty()) {
    config.DropFilePath = ConfigPathWithNode(config.DropFilePath, 5, door.state.NodeOption,
                                             "give the door the node with -N");
  }
  std::string path = DropFileInUse(door);
  CheckIo(door.files.dropFile.Open(*door.platform.files, path), path);
}

std::string DropFileInUse(const Door& door) {
  // The BBS's own path is taken whole, however long it is.
  if (!door.state.DropFileOption.View().empty()) return door.state.DropFileOption.Str();
  return door.config.DropFilePath.Str();
}

DropFileFacts ReadDropFilePart(Door& door, DropFilePart part) {
  return ReadDropLines(door.files.dropFile, DropFileKindOf(DropFileInUse(door)), part);
}

void CloseDropFile(Door& door) {
  TextReader& drop = door.files.dropFile;
  // A read that failed part way ended the file early: that is a failed step, not its end.
  DosError err = drop.LastError();
  drop.Close();
  CheckIo(err, DropFileInUse(door));
}

std::uint8_t ComPortFromLine(std::string_view portLine) {
  if (portLine.size() < 4 || portLine[3] < '0' || portLine[3] > '9') return 0;
  return static_cast<std::uint8_t>(portLine[3] - '0');
}

std::int32_t BitsPerSecondFromText(std::string_view rateLine) {
  // The number the line begins with is the rate.
  std::size_t first = rateLine.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  std::size_t end = rateLine.find_first_not_of("0123456789", first);
  const std::int32_t rate = TextToInt(
      rateLine.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first));
  return rate > 0 ? rate : 0;
}

std::uint16_t LineRateFromText(std::string_view rateLine) {
  const std::int32_t rate = BitsPerSecondFromText(rateLine);
  switch (rate) {
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
      return static_cast<std::uint16_t>(rate);
    default:
      return 0;
  }
}

CountedString<40> CallerNameFrom(std::string_view firstName, std::string_view lastName) {
  std::string name(firstName);
  if (!lastName.empty()) {
    name.push_back(' ');
    name.append(lastName);
  }
  return CountedString<40>(UpperText(CountedString<40>(name)));
}

}  // namespace tovran
