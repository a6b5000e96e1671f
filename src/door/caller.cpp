// The drop file's lines about the caller, his record asked of the board, and showing it to him.
#include "door/caller.h"

#include <array>
#include <optional>

#include "config/door_config.h"
#include "listing/board.h"
#include "run/door_files.h"
#include "terminal/ending.h"
#include "terminal/output.h"
#include "util/text.h"

namespace tovran {
namespace {

constexpr std::string_view kEscBracket = "\x1b[";

// A number of a drop file's line (a handle, a node, a record number): digits with blanks
// around them at most; nullopt for anything else.
std::optional<std::int32_t> DropNumber(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t last = text.find_last_not_of(' ');
  std::string_view digits = text.substr(first, last - first + 1);
  if (digits.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

void SkipLines(TextReader& drop, int count) {
  for (int i = 0; i < count; ++i) drop.ReadLine(0);
}

// The name compared with users.dat: the alias where the file gives one, else the user name.
void TakeCallerName(Door& door, std::string_view userName, std::string_view alias) {
  door.state.CallerName = CallerNameFrom(IsBlank(alias) ? userName : alias, "");
}

void TakeUserNumber(Door& door, std::string_view line) {
  std::optional<std::int32_t> number = DropNumber(line);
  door.state.DropUserNumber = number.value_or(0);
}

void TakeNode(Door& door, std::string_view line) {
  std::optional<std::int32_t> node = DropNumber(line);
  door.state.DropNode = node && *node > 0 ? *node : 0;
}

// DORINFOn.DEF: line 4 the port (COM1), line 5 the rate (38400 BAUD,N,8,1).
void ReadDorInfoPort(Door& door, TextReader& drop) {
  SkipLines(drop, 3);
  door.state.ComPort = ComPortFromLine(drop.ReadLine(10));
  door.state.LineRateText = drop.ReadLine(10);
}

// DORINFOn.DEF: lines 7 and 8 the first and last name.
void ReadDorInfoName(Door& door, TextReader& drop) {
  SkipLines(drop, 1);
  std::string firstName = drop.ReadLine(40);
  std::string lastName = drop.ReadLine(40);
  door.state.CallerName = CallerNameFrom(firstName, lastName);
}

// DOOR.SYS: line 1 the port (COM1:, COM0: for a local call), line 2 the rate.
void ReadDoorSysPort(Door& door, TextReader& drop) {
  door.state.ComPort = ComPortFromLine(drop.ReadLine(10));
  door.state.LineRateText = drop.ReadLine(10);
}

// DOOR.SYS: line 4 the node, line 10 the user's full name, line 26 his record number, line
// 36 his alias.
void ReadDoorSysName(Door& door, TextReader& drop) {
  SkipLines(drop, 1);
  TakeNode(door, drop.ReadLine(10));
  SkipLines(drop, 5);
  std::string userName = drop.ReadLine(40);
  SkipLines(drop, 15);
  TakeUserNumber(door, drop.ReadLine(10));
  SkipLines(drop, 9);
  std::string alias = drop.ReadLine(40);
  TakeCallerName(door, userName, alias);
}

// DOOR32.SYS: line 1 the line's kind (0 local, 1 serial, 2 telnet), line 2 its handle, line 3
// the rate. The kind says only whether the call is local: whether the line carries telnet
// is the SysOp's to say, since BBSes hand over sockets both with telnet and without.
void ReadDoor32Port(Door& door, TextReader& drop) {
  DoorState& s = door.state;
  std::optional<std::int32_t> kind = DropNumber(drop.ReadLine(10));
  std::optional<std::int32_t> handle = DropNumber(drop.ReadLine(10));
  s.LineRateText = drop.ReadLine(10);
  // The file names no COM port: a remote call is on COM1, whose line is the handle.
  s.ComPort = kind && *kind != 0 ? 1 : 0;
  if (s.ComPort == 0 || !handle) return;
  s.DropLineHandle = *handle;
  if (door.platform.handoff) door.platform.handoff->OfferDescriptor(s.ComPort - 1, *handle);
}

// DOOR32.SYS: line 5 the user's record number, line 6 his real name, line 7 his alias, line
// 11 the node.
void ReadDoor32Name(Door& door, TextReader& drop) {
  SkipLines(drop, 1);
  TakeUserNumber(door, drop.ReadLine(10));
  std::string realName = drop.ReadLine(40);
  std::string alias = drop.ReadLine(40);
  SkipLines(drop, 3);
  TakeNode(door, drop.ReadLine(10));
  TakeCallerName(door, realName, alias);
}

}  // namespace

std::uint8_t ComPortFromLine(std::string_view portLine) {
  if (portLine.size() < 4 || portLine[3] < '0' || portLine[3] > '9') return 0;
  return static_cast<std::uint8_t>(portLine[3] - '0');
}

CountedString<40> CallerNameFrom(std::string_view firstName, std::string_view lastName) {
  std::string name(firstName);
  if (!lastName.empty()) {
    name.push_back(' ');
    name.append(lastName);
  }
  return CountedString<40>(UpperText(CountedString<40>(name)));
}

DropFileKind DropFileKindOf(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  std::string name = UpperText(cut == std::string_view::npos ? path : path.substr(cut + 1));
  if (name == "DOOR32.SYS") return DropFileKind::kDoor32;
  if (name == "DOOR.SYS") return DropFileKind::kDoorSys;
  return DropFileKind::kDorInfo;
}

void ReadDropFile(Door& door, DropFilePart part) {
  TextReader& drop = door.files.dropFile;
  const DropFileKind kind = DropFileKindOf(DropFileInUse(door));
  if (part == DropFilePart::kPortAndRate) {
    switch (kind) {
      case DropFileKind::kDorInfo:
        ReadDorInfoPort(door, drop);
        break;
      case DropFileKind::kDoorSys:
        ReadDoorSysPort(door, drop);
        break;
      case DropFileKind::kDoor32:
        ReadDoor32Port(door, drop);
        break;
    }
    return;
  }
  switch (kind) {
    case DropFileKind::kDorInfo:
      ReadDorInfoName(door, drop);
      break;
    case DropFileKind::kDoorSys:
      ReadDoorSysName(door, drop);
      break;
    case DropFileKind::kDoor32:
      ReadDoor32Name(door, drop);
      break;
  }
  // A read that failed part way ended the file early: that is a failed step, not its end.
  DosError err = drop.LastError();
  drop.Close();
  CheckIo(err, DropFileInUse(door));
}

void FindCaller(Door& door) {
  DoorState& s = door.state;
  s.UserNumber = door.board->FindCaller(s.CallerName.View(), s.DropUserNumber, s.CallerRecord);
  s.BirthDate = s.CallerRecord.birthDate.View();
  s.LastOnDate = s.CallerRecord.lastOnDate.View();
  if (SetHas(s.CallerRecord.flags, 15) || SetHas(s.CallerRecord.flags, 12)) {
    s.AnsiPrefix = kEscBracket;
  } else {
    s.AnsiPrefix.Clear();
    ClearColorSlots(door);
  }
}

void ShowCallerInfo(Door& door) {
  DoorState& s = door.state;
  door.board->ReadCaller(s.UserNumber, s.CallerRecord);

  const UserRecord& u = s.CallerRecord;
  SelectColor(door, ColorRole::kInfoHeading);
  WriteLine(door, "Your User Info:");
  WriteLine(door, "");
  struct Row {
    std::string_view label;
    std::string value;
  };
  const std::array<Row, 14> rows{{
      {"User Name        : ", u.userName.Str()},
      {"Calling From     : ", u.location.Str()},
      {"SL Level         : ", IntToText(u.sl)},
      {"DSL Level        : ", IntToText(u.dsl)},
      {"First Logon Date : ", u.firstOnDate.Str()},
      {"Last Logon Date  : ", u.lastOnDate.Str()},
      {"Total Calls      : ", IntToText(u.calls)},
      {"Total Time on BBS: ", IntToText(u.minutesOnline) + " minutes"},
      {"Files Uploaded   : ", IntToText(u.uploads)},
      {"K-byte Uploaded  : ", IntToText(u.kUploaded) + "k"},
      {"Files Downloaded : ", IntToText(u.downloads)},
      {"K-byte Downloaded: ", IntToText(u.kDownloaded) + "k"},
      {"Credits          : ", IntToText(u.credits)},
      {"Debits           : ", IntToText(u.debits)},
  }};
  for (const Row& row : rows) {
    SelectColor(door, ColorRole::kInfoLabel);
    WriteText(door, row.label);
    SelectColor(door, ColorRole::kInfoValue);
    WriteLine(door, row.value);
  }
}

}  // namespace tovran
