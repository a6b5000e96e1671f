// The menu flow: the first menu, the date and area prompts, the archive menu, and the steps
// that follow once every question is answered.
#include "door/menu_flow.h"

#include "door/scan_date.h"
#include "listing/area_scan.h"
#include "run/call_log_events.h"
#include "terminal/ending.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "transfer/archiver_menu.h"
#include "transfer/compression.h"
#include "transfer/send_archive.h"
#include "util/ascii.h"

namespace tovran {
namespace {

// The local half of the echo's colour comes right after the wait, before the echo itself.
void AfterWait(Door& door) {
  SelectLocalColor(door, ColorRole::kHotKey);
}

// The wait of the date and area prompts: one of accepted, the echo's colour taken. Q and Esc
// echo "Quit" and start the pass over; any other key is returned.
char WaitOrQuit(Door& door, std::string_view accepted) {
  WaitForKey(door, accepted);
  AfterWait(door);
  const char key = door.state.LastKey;
  if (key == 'Q' || key == kEsc) {
    EchoChoice(door, ColorRole::kHotKey, "Quit", false);
    throw NewPass{};
  }
  return key;
}

}  // namespace

void FirstMenu(Door& door) {
  ShowMainPrompt(door);
  WaitForKey(door, "\rMQ\x1b");
  AfterWait(door);
  char key = door.state.LastKey;
  if (key == 'Q' || key == kEsc) {
    EchoChoice(door, ColorRole::kHotKey, "Quit to BBS", true);
    ReturnToBbs(door);
  }
  EchoChoice(door, ColorRole::kHotKey, "Make Filelist", true);
  DatePrompt(door);
  AreaPrompt(door);
  ListingAndTransfer(door);
}

void DatePrompt(Door& door) {
  DoorState& s = door.state;
  ShowDatePrompt(door);
  s.TypedDate.Clear();
  for (;;) {
    switch (WaitOrQuit(door,
                       "\rQ\x1b"
                       "01AS")) {
      case 'S':
        EchoChoice(door, ColorRole::kHotKey, s.LastOnDate.View(), true);
        TakeScanDate(door);
        return;
      case 'A':
      case kEnter:
        EchoChoice(door, ColorRole::kHotKey, "All Files", true);
        TakeScanDate(door);
        return;
      default:
        // A backed-up first digit returns here, without writing the prompt again.
        if (ReadScanDate(door)) return;
    }
  }
}

void AreaPrompt(Door& door) {
  DoorState& s = door.state;
  ShowAreaPrompt(door);
  switch (WaitOrQuit(door,
                     "\rQ\x1b"
                     "AS")) {
    case 'S':
      EchoChoice(door, ColorRole::kHotKey, "Scan Areas Only", true);
      s.ScanSetOnly = true;
      break;
    default:
      EchoChoice(door, ColorRole::kHotKey, "All Areas", true);
  }
}

void ListingAndTransfer(Door& door) {
  if (!ChooseArchiver(door)) throw NewPass{};
  WriteLine(door, "");
  AreaScan(door);
  LogListing(door);
  CompressionStep(door);
  LogArchive(door);
  SendArchive(door);
}

}  // namespace tovran
