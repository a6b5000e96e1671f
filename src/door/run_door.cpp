// The door driver: program start, the loop of passes, the head of a pass, the caller's and
// the SysOp's road up to the menus, and the end of a SysOp run.
#include "door/run_door.h"

#include "config/command_line.h"
#include "config/door_config.h"
#include "config/drop_file.h"
#include "config/sysop_config.h"
#include "door/board_choice.h"
#include "door/caller.h"
#include "door/menu_flow.h"
#include "listing/area_scan.h"
#include "listing/board.h"
#include "listing/listing_forms.h"
#include "run/call_log_events.h"
#include "run/door_files.h"
#include "terminal/caller_charset.h"
#include "terminal/caller_line.h"
#include "terminal/ending.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/status_bar.h"
#include "transfer/compression.h"
#include "util/dates.h"
#include "util/text.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

// Line feeds that scroll the caller's screen clear at the start of a pass.
constexpr int kClearingLineFeeds = 27;

}  // namespace

// The parameters keep their places once the door kits' options are taken out, so
// "-N 2 /S" is a SysOp run as "/S" is. The program's entry has refused a command line whose
// options cannot be used; the options that can be are taken here.
void ReadCommandLine(Door& door) {
  DoorState& s = door.state;
  const CommandLine line = ParseCommandLine(door.args);
  const std::vector<std::string>& params = line.parameters;
  CountedString<8> mode = params.empty() ? std::string() : UpperText(params[0]);
  if (mode.View() == "/S") s.SysOpMode = true;
  s.SysOpDateText = params.size() >= 2 ? params[1] : std::string();
  s.DropFileOption = line.dropFile.value_or("");
  s.NodeOption = line.node.value_or(0);
}

void RunDoor(Door& door) {
  DoorState& s = door.state;
  ChosenBoard board(door);
  s.TypingDate = false;
  door.platform.screen->ClearWindow();
  s.StatusBarShown = false;
  for (;;) {
    try {
      s.AreaGranted = false;
      s.ScanComplete = false;
      s.ProgressBoxShown = false;
      s.SysOpMode = false;
      s.BackedUp = false;
      StartPass(door);
      if (s.SysOpMode) SysOpPass(door);
      CallerPass(door);
    } catch (const NewPass&) {
      // "Rerun" or a "Quit" inside the menus: the next pass starts over.
    }
  }
}

void StartPass(Door& door) {
  DoorState& s = door.state;
  CloseAllFiles(door);
  // Every pass finds the BBS's files anew.
  if (door.platform.paths) door.platform.paths->ForgetResolved();
  ResetDoorState(door);
  door.files.listingMade = false;
  door.files.archiveMade = false;
  ClearColorSlots(door);
  ReadCommandLine(door);
  if (s.SysOpMode) ParseSysOpDate(door);
  LoadConfig(door);
  MapColorSlots(door);
  if (s.SysOpMode) LoadSysOpConfig(door);
  UpperCaseWorkPaths(door);
  OpenDropFile(door);
  door.board->StartPass();
}

void ResetDoorState(Door& door) {
  DoorState& s = door.state;
  DoorConfig& c = door.config;
  s.DataPath.Clear();
  door.platform.screen->ClearWindow();
  s.CompressListing = true;
  s.SysOpMode = false;
  s.ScanSetOnly = false;
  s.AutoQuit = false;
  s.ScanDate = " ";
  s.SysOpDateText.Clear();
  s.TypedDate.Clear();
  s.KeyValue = 0;
  s.ComPort = 0;
  s.DropFileOption.Clear();
  s.NodeOption = 0;
  s.DropLineHandle = -1;
  s.DropNode = 0;
  s.DropUserNumber = 0;
  s.DropSecurity = -1;
  s.DropGraphics = -1;
  s.ArchiverChoice = 0;
  s.ProtocolChoice = 0;
  c.ArchiverCount = 0;
  s.AreaIndex = 0;
  s.AreaKilobytes = 0;
  s.AreaFiles = 0;
  s.TotalKilobytes = 0;
  s.TotalFiles = 0;
  s.NoAreaListed = true;
  s.ConnectRate = 0;
  c.BbsPath.Clear();
  c.ListingPath.Clear();
  c.HeaderPath.Clear();
  c.FooterPath.Clear();
  c.DropFilePath.Clear();
  c.ArchiveBase.Clear();
  CalendarDate today = door.platform.clock->Date();
  s.Today = FormatToday(today.year, today.month, today.day);
}

void CallerPass(Door& door) {
  DoorState& s = door.state;
  ReadDropFile(door, DropFilePart::kPortAndRate);
  OpenCallerLine(door);
  s.Remote = ComCarrier(door.serial);
  ReadDropFile(door, DropFilePart::kCallerName);
  FillNodeInPaths(door);
  FindCaller(door);
  LogCallStart(door, door.board->UserBase());
  // A local call is the SysOp's at the console; with none, nobody can answer a prompt, and
  // the run ends at once rather than wait out the key limit.
  if (s.ComPort == 0 && door.platform.headless) {
    TellSysOp(door, "a local call (COM0) and no local console to take it: the run ends");
    CloseDown(door, "a local call with no local console");
  }
  ChooseCallerCharset(door);
  for (int i = 0; i < kClearingLineFeeds; ++i) WriteLine(door, "\n");
  if (!s.StatusBarShown) {
    s.StatusBarShown = true;
    ShowStatusBar(door);
  }
  ShowCallerInfo(door);
  FirstMenu(door);
}

void SysOpPass(Door& door) {
  ClearColorSlots(door);
  door.state.AnsiPrefix.Clear();
  LogEvent(door, "SysOp listing: /S " + VisibleCp437(door.state.SysOpDateText.View()));
  const CommandLine line = ParseCommandLine(door.args);
  if (line.htmlPath || line.jsonPath) {
    ListingForms forms(*door.platform.files, line.htmlPath, line.jsonPath);
    AreaScan(door, &forms);
  } else {
    AreaScan(door);
  }
  LogListing(door);
  CompressionStep(door);
  LogArchive(door);
  EndSysOpRun(door);
}

void EndSysOpRun(Door& door) {
  if (door.state.CompressListing) {
    WriteLine(door, "");
    DeleteListing(door);  // the archive now holds the listing
    WriteLine(door, "");
  }
  LogEvent(door, "the SysOp's run ended");
  EndRun(door);
}

}  // namespace tovran
