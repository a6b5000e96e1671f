// The typed date: MM/DD/YY built digit by digit, the "/" put in by the door, backspace
// stepping back one position; and the date prompt's answer taken as the scan date.
#include "door/scan_date.h"

#include "terminal/keys.h"
#include "terminal/output.h"

namespace tovran {
namespace {

// The digit in the colour of the echoes. The code is sent only when slot 5 has one: a bare
// ESC "[" would make the caller's terminal swallow the digits that follow it.
void EchoDigit(Door& door) {
  DoorState& s = door.state;
  const ColorSlot& slot = s.ColorSlots[static_cast<int>(ColorRole::kHotKey)];
  if (!slot.AnsiCode.empty()) {
    std::string code = s.AnsiPrefix.Str();
    code.append(slot.AnsiCode.View());
    WriteText(door, code);
  }
  WriteText(door, std::string_view(&s.LastKey, 1));
  s.TypedDate += s.LastKey;
}

void EchoSlash(Door& door) {
  door.state.LastKey = '/';
  WriteText(door, "/");
  door.state.TypedDate += '/';
}

// The screen was already put right by ReadHotKey, which also took a "/" that stood last.
void BackUp(Door& door) {
  door.state.BackedUp = false;
  door.state.TypedDate.DropLast();
}

void ReadDigit(Door& door) {
  RestartKeyTimer(door);
  ReadDigitKey(door);
}

void ReadDayTens(Door& door) {
  DoorState& s = door.state;
  RestartKeyTimer(door);
  do {
    ReadHotKey(door);
  } while (!((s.LastKey >= '0' && s.LastKey <= '3') || s.BackedUp));
}

// The positions of the entry after the first month digit, in order: which keys each takes,
// and whether the door puts a "/" after it.
struct Position {
  bool dayTens;
  bool slashAfter;
};
constexpr Position kPositions[] = {
    {false, true},   // month units
    {true, false},   // day tens: 0 to 3
    {false, true},   // day units
    {false, false},  // year tens
    {false, false},  // year units
};
constexpr std::size_t kPositionCount = sizeof(kPositions) / sizeof(kPositions[0]);

}  // namespace

bool ReadScanDate(Door& door) {
  DoorState& s = door.state;
  s.TypingDate = true;
  EchoDigit(door);
  std::size_t at = 0;
  while (at < kPositionCount) {
    const Position& position = kPositions[at];
    if (position.dayTens) {
      ReadDayTens(door);
    } else {
      ReadDigit(door);
    }
    if (s.BackedUp) {
      BackUp(door);
      // Backing up over the first month digit leaves the entry: the prompt is answered anew.
      if (at == 0) {
        s.TypingDate = false;
        return false;
      }
      --at;
      continue;
    }
    EchoDigit(door);
    if (position.slashAfter) EchoSlash(door);
    ++at;
  }
  WriteLine(door, "");
  s.BackedUp = false;
  s.TypingDate = false;
  TakeScanDate(door);
  return true;
}

void TakeScanDate(Door& door) {
  DoorState& s = door.state;
  if (s.LastKey == 'S') s.TypedDate = s.LastOnDate.View();
  WriteLine(door, "");
  s.ScanDate = s.TypedDate;
}

}  // namespace tovran
