// Reading the BBS's records about the caller and showing them to him.
#include "door/caller.h"

#include <array>
#include <limits>
#include <optional>

#include "config/door_config.h"
#include "run/door_files.h"
#include "terminal/ending.h"
#include "terminal/output.h"
#include "util/text.h"

namespace tovran {
namespace {

constexpr std::string_view kEscBracket = "\x1b[";
constexpr std::int64_t kMaxUserNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kStopCheckRecords = 4096;

// Reads record n of users.dat into the caller's record: open, seek, read, close, each checked.
std::string ReadUserRecord(Door& door, const std::string& path, std::int64_t n,
                           FileHandle& handle) {
  std::string buffer(kUserRecordSize, '\0');
  CheckIo(ReadRecord(*door.platform.files, handle, n, kUserRecordSize, buffer.data()), path);
  return buffer;
}

std::string UsersPath(const Door& door) {
  return door.state.DataPath.Str() + "users.dat";
}

// A number of a drop file's line (a handle, a node, a record number): digits with blanks
// around them at most; nullopt for anything else.
std::optional<std::int32_t> DropNumber(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t last = text.find_last_not_of(' ');
  return WholeNumber(text.substr(first, last - first + 1));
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

// users.dat from record 1 on, up to the first record of CallerName. No end test of its own: a
// name that is not there ends in the read past the last record. A record number UserNumber
// cannot hold ends the same way, never as another user.
void SearchUsers(Door& door, const std::string& path, FileHandle& handle) {
  DoorState& s = door.state;
  for (std::int64_t n = 1;; ++n) {
    if (n > kMaxUserNumber) throw IoStop{DosNumber(kDosReadPastEnd), path};
    // A users.dat of millions of records takes a while: a request to stop is answered.
    if (n % kStopCheckRecords == 0 && door.platform.process &&
        door.platform.process->StopRequested())
      CloseDown(door, "stopped by a signal");
    s.CallerRecord = DecodeUserRecord(ReadUserRecord(door, path, n, handle));
    if (s.CallerRecord.userName.View().substr(0, 40) == s.CallerName.View()) {
      s.UserNumber = static_cast<std::int32_t>(n);
      return;
    }
  }
}

// Record n of users.dat, when it is the caller's: the drop file's record number is only a
// shortcut, since the BBS that wrote the file may number its users otherwise.
bool RecordIsCaller(Door& door, FileHandle& handle, std::int64_t n) {
  std::string buffer(kUserRecordSize, '\0');
  if (ReadRecord(*door.platform.files, handle, n, kUserRecordSize, buffer.data()) != kDosOk)
    return false;
  UserRecord record = DecodeUserRecord(buffer);
  if (record.userName.View().substr(0, 40) != door.state.CallerName.View()) return false;
  door.state.CallerRecord = std::move(record);
  return true;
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

void ReadSystemRecord(Door& door) {
  std::string path = door.config.BbsPath.Str() + "renegade.dat";
  FileHandle& handle = door.files.renegadeDat;
  CheckIo(OpenRecordFile(door, path, handle), path);
  std::string buffer(kSystemRecordSize, '\0');
  CheckIo(ReadRecord(*door.platform.files, handle, 0, kSystemRecordSize, buffer.data()), path);
  CheckIo(CloseChecked(*door.platform.files, handle), path);
  door.state.System = DecodeSystemRecord(buffer);
  door.state.DataPath = door.state.System.dataDirectory.View();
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
  std::string path = UsersPath(door);
  FileHandle& handle = door.files.usersDat;
  CheckIo(OpenRecordFile(door, path, handle), path);
  // Record 0 is never the caller's.
  const std::int64_t named = s.DropUserNumber;
  try {
    if (named > 0 && RecordIsCaller(door, handle, named)) {
      s.UserNumber = static_cast<std::int32_t>(named);
    } else {
      SearchUsers(door, path, handle);
    }
  } catch (IoStop& stop) {
    if (stop.errorNumber == DosNumber(kDosReadPastEnd))
      stop.hint = "caller " + s.CallerName.Str() + " is not in users.dat";
    throw;
  }
  s.BirthDate = s.CallerRecord.birthDate.View();
  s.LastOnDate = s.CallerRecord.lastOnDate.View();
  if (SetHas(s.CallerRecord.flags, 15) || SetHas(s.CallerRecord.flags, 12)) {
    s.AnsiPrefix = kEscBracket;
  } else {
    s.AnsiPrefix.Clear();
    ClearColorSlots(door);
  }
  CheckIo(CloseChecked(*door.platform.files, handle), path);
}

void ShowCallerInfo(Door& door) {
  DoorState& s = door.state;
  std::string path = UsersPath(door);
  FileHandle& handle = door.files.usersDat;
  CheckIo(OpenRecordFile(door, path, handle), path);
  s.CallerRecord = DecodeUserRecord(ReadUserRecord(door, path, s.UserNumber, handle));
  CheckIo(CloseChecked(*door.platform.files, handle), path);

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
