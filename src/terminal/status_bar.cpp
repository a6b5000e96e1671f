// The SysOp's status bar on the bottom two rows of the local screen.
#include "terminal/status_bar.h"

#include "run/door_files.h"
#include "util/dates.h"
#include "util/text.h"

namespace tovran {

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
  screen.SetAttribute(7);
  screen.SetWindow(1, 1, kScreenColumns, 23);
  screen.GotoXY(1, 23);
}

}  // namespace tovran
