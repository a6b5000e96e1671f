// The archiver menu: one archiver is taken without asking; otherwise the caller picks one by
// its key, Enter takes the last, Q or Esc quits.
#include "transfer/archiver_menu.h"

#include <algorithm>

#include "config/door_config.h"
#include "terminal/keys.h"
#include "terminal/output.h"

namespace tovran {
namespace {

constexpr char kEnter = 13;
constexpr char kEsc = 27;

int ArchiverCount(const Door& door) {
  return std::min<int>(door.config.ArchiverCount, kMaxArchivers);
}

// The first archiver whose key equals the key as a one-character text, 0 for none.
int MatchingArchiver(const Door& door, char key) {
  std::string_view typed(&key, 1);
  for (int j = 1; j <= ArchiverCount(door); ++j) {
    if (door.config.Archivers[j].Key == typed) return j;
  }
  return 0;
}

}  // namespace

void ShowArchiverMenu(Door& door) {
  WriteLine(door, "");
  WriteLine(door, "");
  int count = ArchiverCount(door);
  for (int j = 1; j <= count; ++j) {
    const ArchiverEntry& entry = door.config.Archivers[j];
    bool last = j == count;
    SelectColor(door, 4);
    WriteText(door, last ? "[" : "(");
    SelectColor(door, 5);
    WriteText(door, entry.Key.View());
    SelectColor(door, 4);
    std::string tail = last ? "]=" : ")=";
    tail.append(entry.Extension.View());
    WriteLine(door, tail);
  }
  WriteLine(door, "");
  SelectColor(door, 4);
  WriteText(door, "Archive type to use for compression, (");
  SelectColor(door, 5);
  WriteText(door, "Q");
  SelectColor(door, 4);
  WriteText(door, ")uit :");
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
  int match = 0;
  for (;;) {
    ReadHotKey(door);
    match = MatchingArchiver(door, s.LastKey);
    if (match || s.LastKey == 'Q' || s.LastKey == kEsc || s.LastKey == kEnter) break;
  }
  int count = ArchiverCount(door);
  s.ArchiverChoice = static_cast<std::uint8_t>(match ? match : count);
  SelectColor(door, 5);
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
