// The archiver menu: one archiver is taken without asking; otherwise the caller picks one by
// its key, Enter takes the last, Q or Esc quits.
#include "transfer/archiver_menu.h"

#include <algorithm>

#include "config/door_config.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "transfer/menu_choice.h"
#include "util/ascii.h"

namespace tovran {
namespace {

int ArchiverCount(const Door& door) {
  return std::min<int>(door.config.ArchiverCount, kMaxArchivers);
}

}  // namespace

void ShowArchiverMenu(Door& door) {
  WriteLine(door, "");
  WriteLine(door, "");
  int count = ArchiverCount(door);
  for (int j = 1; j <= count; ++j) {
    const ArchiverEntry& entry = door.config.Archivers[j];
    bool last = j == count;
    SelectColor(door, ColorRole::kPrompt);
    WriteText(door, last ? "[" : "(");
    SelectColor(door, ColorRole::kHotKey);
    WriteText(door, entry.Key.View());
    SelectColor(door, ColorRole::kPrompt);
    std::string tail = last ? "]=" : ")=";
    tail.append(entry.Extension.View());
    WriteLine(door, tail);
  }
  WriteLine(door, "");
  WriteHotKeyPrompt(door, "Archive type to use for compression, ({Q})uit :");
}

bool ChooseArchiver(Door& door) {
  DoorState& s = door.state;
  if (door.config.ArchiverCount == 1) {
    s.ArchiverChoice = 1;
    return true;
  }
  ShowArchiverMenu(door);
  RestartKeyTimer(door);
  UpperCaseExtensions(door);
  int count = ArchiverCount(door);
  int match = ReadMenuChoice(door, door.config.Archivers, count);
  s.ArchiverChoice = static_cast<std::uint8_t>(match ? match : count);
  SelectColor(door, ColorRole::kHotKey);
  // With no archiver configured there is nothing Enter could take: it quits as Q does.
  if (s.LastKey == 'Q' || s.LastKey == kEsc || count == 0) {
    WriteText(door, "Quit");
    return false;
  }
  WriteText(door, door.config.Archivers[s.ArchiverChoice].Extension.View());
  WriteLine(door, "");
  return true;
}

}  // namespace tovran
