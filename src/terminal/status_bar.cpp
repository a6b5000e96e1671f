// The SysOp's status bar on the bottom two rows of the local screen.
#include "terminal/status_bar.h"

#include <string>

#include "run/door_files.h"
#include "terminal/call_time.h"
#include "util/dates.h"
#include "util/text.h"

namespace tovran {
namespace {

// The field's room on row 24 right of the banner: "Time left=" and up to eight digits.
constexpr std::size_t kTimeFieldWidth = 19;

}  // namespace

void ShowStatusBar(Door& door) {
  TextScreen& screen = *door.platform.screen;
  const DoorState& s = door.state;
  const UserRecord& user = s.CallerRecord;
  const std::string blanks(79, ' ');
  screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  for (int row : {24, 25}) {
    screen.GotoXY(1, row);
    screen.SetAttribute(112);
    screen.Write(blanks);
  }
  screen.GotoXY(15, 24);
  screen.SetAttribute(126);
  screen.Write(kBanner);
  screen.GotoXY(1, 25);
  screen.SetAttribute(127);
  std::string caller = " #" + IntToText(s.UserNumber) + " " + user.userName.Str() + " (" +
                       user.secondName.Str() + ")";
  screen.Write(std::string_view(caller).substr(0, 40));
  screen.GotoXY(43, 25);
  screen.Write("Conference=");
  screen.Write(std::string(1, user.conference));
  screen.GotoXY(57, 25);
  screen.Write("Age=" + IntToText(AgeInYears(s.BirthDate.View(), s.Today.View())));
  screen.GotoXY(65, 25);
  screen.Write("SL=" + IntToText(user.sl));
  screen.GotoXY(72, 25);
  screen.Write("DSL=" + IntToText(user.dsl));
  door.callTime.shownMinutes = -1;
  ShowTimeLeft(door);
  screen.SetAttribute(7);
  screen.SetWindow(1, 1, kScreenColumns, 23);
  screen.GotoXY(1, 23);
}

void ShowTimeLeft(Door& door) {
  const std::optional<std::int64_t> left = CallTimeLeftMs(door);
  if (!left) return;
  TextScreen& screen = *door.platform.screen;
  const int column = screen.WhereX();
  const int row = screen.WhereY();
  const std::uint8_t attribute = screen.Attribute();
  const std::int64_t minutes = MinutesBegun(*left);
  door.callTime.shownMinutes = minutes;
  // Right-aligned up to the last column, blanks in front where the number got shorter.
  std::string field = "Time left=" + std::to_string(minutes) + "m";
  field.insert(0, kTimeFieldWidth > field.size() ? kTimeFieldWidth - field.size() : 0, ' ');
  screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  screen.GotoXY(kScreenColumns - static_cast<int>(field.size()), 24);
  screen.SetAttribute(127);
  screen.Write(field);
  screen.SetWindow(1, 1, kScreenColumns, 23);
  screen.GotoXY(column, row);
  screen.SetAttribute(attribute);
}

void ShowTimeLeftChanged(Door& door) {
  if (!door.state.StatusBarShown) return;
  const std::optional<std::int64_t> left = CallTimeLeftMs(door);
  if (left && MinutesBegun(*left) != door.callTime.shownMinutes) ShowTimeLeft(door);
}

}  // namespace tovran
