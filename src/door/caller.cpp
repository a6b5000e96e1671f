// The drop file's lines about the caller, his record asked of the board, and showing it to him.
#include "door/caller.h"

#include <array>
#include <optional>

#include "config/drop_file.h"
#include "listing/board.h"
#include "run/door_files.h"
#include "terminal/call_time.h"
#include "terminal/ending.h"
#include "terminal/output.h"
#include "util/text.h"

namespace tovran {
namespace {

constexpr std::string_view kEscBracket = "\x1b[";

// The first part's facts: the port, the rate and, for a remote call, the line's handle,
// offered to the host as the port's line before the port is opened.
void TakePortAndRate(Door& door, const DropFileFacts& drop) {
  DoorState& s = door.state;
  s.ComPort = drop.comPort;
  s.LineRateText = drop.rateText;
  s.LineRate = drop.rate;
  s.CallerBitsPerSecond = drop.bitsPerSecond;
  if (s.ComPort == 0 || !drop.lineHandle) return;
  s.DropLineHandle = *drop.lineHandle;
  if (door.platform.handoff)
    door.platform.handoff->OfferDescriptor(s.ComPort - 1, *drop.lineHandle);
}

void TakeCaller(Door& door, const DropFileFacts& drop) {
  DoorState& s = door.state;
  s.DropNode = drop.node;
  s.DropUserNumber = drop.userNumber;
  s.DropSecurity = drop.security;
  s.DropGraphics = drop.graphics;
  s.CallerName = drop.callerName;
  TakeCallTime(door, drop.secondsLeft);
}

}  // namespace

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
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if ((u.missingRows >> i) & 1u) continue;
    SelectColor(door, ColorRole::kInfoLabel);
    WriteText(door, row.label);
    SelectColor(door, ColorRole::kInfoValue);
    WriteLine(door, row.value);
  }
}

}  // namespace tovran
