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

// Positions of the entry after the first month digit.
enum class Step { kMonthUnits, kDayTens, kDayUnits, kYearTens, kYearUnits, kDone };

}  // namespace

bool ReadScanDate(Door& door) {
  DoorState& s = door.state;
  s.TypingDate = true;
  EchoDigit(door);
  Step step = Step::kMonthUnits;
  while (step != Step::kDone) {
    switch (step) {
      case Step::kMonthUnits:
        ReadDigit(door);
        if (s.BackedUp) {
          BackUp(door);
          s.TypingDate = false;
          return false;
        }
        EchoDigit(door);
        EchoSlash(door);
        step = Step::kDayTens;
        break;
      case Step::kDayTens:
        ReadDayTens(door);
        if (s.BackedUp) {
          BackUp(door);
          step = Step::kMonthUnits;
          break;
        }
        EchoDigit(door);
        step = Step::kDayUnits;
        break;
      case Step::kDayUnits:
        ReadDigit(door);
        if (s.BackedUp) {
          BackUp(door);
          step = Step::kDayTens;
          break;
        }
        EchoDigit(door);
        EchoSlash(door);
        step = Step::kYearTens;
        break;
      case Step::kYearTens:
        ReadDigit(door);
        if (s.BackedUp) {
          BackUp(door);
          step = Step::kDayUnits;
          break;
        }
        EchoDigit(door);
        step = Step::kYearUnits;
        break;
      case Step::kYearUnits:
        ReadDigit(door);
        if (s.BackedUp) {
          BackUp(door);
          step = Step::kYearTens;
          break;
        }
        EchoDigit(door);
        WriteLine(door, "");
        step = Step::kDone;
        break;
      case Step::kDone:
        break;
    }
  }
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
