// Reading the BBS's records about the caller and showing them to him.
#include "door/caller.h"

#include <array>
#include <limits>

#include "config/drop_file.h"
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

// The first part's facts: the port, the rate and, for a remote call, the line's handle,
// offered to the host as the port's line before the port is opened.
void TakePortAndRate(Door& door, const DropFileFacts& drop) {
  DoorState& s = door.state;
  s.ComPort = drop.comPort;
  s.LineRateText = drop.rateText;
  s.LineRate = drop.rate;
  if (s.ComPort == 0 || !drop.lineHandle) return;
  s.DropLineHandle = *drop.lineHandle;
  if (door.platform.handoff)
    door.platform.handoff->OfferDescriptor(s.ComPort - 1, *drop.lineHandle);
}

void TakeCaller(Door& door, const DropFileFacts& drop) {
  DoorState& s = door.state;
  s.DropNode = drop.node;
  s.DropUserNumber = drop.userNumber;
  s.CallerName = drop.callerName;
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

void ReadDropFile(Door& door, DropFilePart part) {
  const DropFileFacts drop = ReadDropFilePart(door, part);
  if (part == DropFilePart::kPortAndRate) {
    TakePortAndRate(door, drop);
    return;
  }
  TakeCaller(door, drop);
  CloseDropFile(door);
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
