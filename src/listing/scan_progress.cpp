// The scan's progress display and its end on screen.
#include "listing/scan_progress.h"

#include <string>

#include "listing/listing_text.h"
#include "listing/listing_writer.h"
#include "run/door_files.h"
#include "terminal/ending.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/status_bar.h"
#include "util/ascii.h"
#include "util/text.h"

namespace tovran {
namespace {

// Light grey, light blue, light green... as PC text attributes.
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kLightBlue = 9;
constexpr std::uint8_t kLightCyan = 11;
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kStatusText = 112;
constexpr std::uint8_t kStatusMark = 124;

constexpr std::string_view kScanCompleteText =
    "                        --- File Scan is Complete ---";

std::string FrameTopRight() {
  std::string text{kFrameTopRight, ' ', kFrameTopLeft};
  text.append(23, kFrameHorizontal);
  return text;
}

std::string FrameTopEnd() {
  std::string text(23, kFrameHorizontal);
  text.push_back(kFrameTopRight);
  return text;
}

std::string FrameSecondRow() {
  std::string row(1, kFrameVertical);
  row.append(18, ' ');
  row.push_back(kFrameVertical);
  row.push_back(' ');
  row.push_back(kFrameVertical);
  row.append(56, ' ');
  row.push_back(kFrameVertical);
  return row;
}

void DrawCallerFrame(Door& door) {
  WriteLine(door, "");
  SelectColor(door, ColorRole::kPrompt);
  WriteText(door, "Press and Hold <");
  SelectColor(door, ColorRole::kHotKey);
  WriteText(door, "Esc");
  SelectColor(door, ColorRole::kPrompt);
  WriteLine(door, "> to Abort FileList Making Process...");
  WriteLine(door, "");
  WriteLine(door, "");
  SelectColor(door, ColorRole::kPrompt);
  WriteText(door, std::string(1, kFrameTopLeft));
  SelectColor(door, ColorRole::kHotKey);
  WriteText(door, " Files in Listing ");
  SelectColor(door, ColorRole::kPrompt);
  WriteText(door, FrameTopRight());
  SelectColor(door, ColorRole::kHotKey);
  WriteText(door, " Scanning ");
  SelectColor(door, ColorRole::kPrompt);
  WriteLine(door, FrameTopEnd());
  WriteLine(door, FrameSecondRow());
  WriteText(door, std::string(9, ' '));
  SelectColor(door, ColorRole::kProgress);
  WriteText(door, "0");
}

void DrawSysOpFrame(Door& door) {
  TextScreen& screen = *door.platform.screen;
  screen.WriteLine("");
  LocalWrite(door, kLightBlue, "Press <");
  LocalWrite(door, kLightCyan, "Esc");
  LocalWriteLine(door, kLightBlue, "> to Abort FileList Making Process...");
  screen.WriteLine("");
  screen.WriteLine("");
  LocalWrite(door, kLightBlue, std::string(1, kFrameTopLeft));
  LocalWrite(door, kLightCyan, " Files in Listing ");
  LocalWrite(door, kLightBlue, FrameTopRight());
  LocalWrite(door, kLightCyan, " Scanning ");
  LocalWriteLine(door, kLightBlue, FrameTopEnd());
  screen.WriteLine(FrameSecondRow());
  screen.Write(std::string(9, ' '));
  LocalWrite(door, kYellow, "0");
}

std::string TitleIndent(std::string_view areaTitle) {
  return std::string((67 - static_cast<int>(areaTitle.size())) / 2, ' ');
}

}  // namespace

void ScanProgress(Door& door, std::int32_t n, std::string_view acs) {
  DoorState& s = door.state;
  TextScreen& screen = *door.platform.screen;
  if (s.SysOpMode) {
    if (!s.ProgressBoxShown) DrawSysOpFrame(door);
    screen.Write(TitleIndent(s.AreaTitle.View()));
    LocalWrite(door, kYellow, s.AreaTitle.Str() + " - File #");
  } else {
    if (!s.ProgressBoxShown) DrawCallerFrame(door);
    AreaStatusLine(door, screen.WhereX(), screen.WhereY(), s.AreaTitle.View(), n, acs);
    SelectColor(door, ColorRole::kProgress);
    WriteText(door, TitleIndent(s.AreaTitle.View()));
    WriteText(door, s.AreaTitle.Str() + " - ");
    SelectColor(door, ColorRole::kValue);
    WriteText(door, "File #");
  }
  s.ProgressBoxShown = true;
}

void AreaStatusLine(Door& door, int column, int row, std::string_view areaTitle, std::int32_t n,
                    std::string_view acs) {
  TextScreen& screen = *door.platform.screen;
  screen.SetWindow(1, 1, kScreenColumns, kScreenRows - 1);
  screen.GotoXY(1, 24);
  screen.SetAttribute(kStatusText);
  screen.Write(std::string(79, ' '));
  screen.GotoXY(1, 24);

  std::string area = " #" + IntToText(door.state.AreaIndex + 1) + " ";
  area.append(areaTitle);
  std::string files = IntToText(n) + " File(s)";
  std::string condition = "ACS=";
  condition.append(acs);
  std::string t = area + " - " + files + " - " + condition;
  if (t.size() > 120) t.resize(120);
  std::size_t room = 79;
  if (t.size() < 78) {
    std::size_t blanks = (79 - t.size()) / 2;
    screen.Write(std::string(blanks, ' '));
    room -= blanks;
  }
  // Nothing is written beyond column 79: a longer line would wrap at the bottom of the window
  // and scroll the scan's display away.
  auto piece = [&](std::uint8_t attribute, std::string_view text) {
    text = text.substr(0, room);
    room -= text.size();
    LocalWrite(door, attribute, text);
  };
  piece(kStatusText, area);
  piece(kStatusMark, " * ");
  piece(kStatusText, files);
  piece(kStatusMark, " * ");
  piece(kStatusText, condition);

  screen.SetAttribute(kLightGrey);
  screen.SetWindow(1, 1, kScreenColumns, 23);
  screen.GotoXY(column, row);
}

void AreaTotalsStep(Door& door) {
  DoorState& s = door.state;
  TextScreen& screen = *door.platform.screen;
  GuardedListingWrite(door, std::string(79, '-'), true);
  GuardedListingWrite(door, "TOTALS: ", false);
  GuardedListingWrite(door, AreaTotalsText(s.AreaKilobytes, s.AreaFiles), true);
  GuardedListingWrite(door, std::string(79, '='), true);
  for (int i = 0; i < 3; ++i) GuardedListingWrite(door, "", true);
  // The block goes to the disk with whatever the area's lines left in the buffer, so a full
  // disk is found here.
  GuardedListingFlush(door);

  do {
    WriteText(door, " ");
  } while (screen.WhereX() < 78);
  while (screen.WhereX() > 1) WriteText(door, "\b \b");

  std::string count = IntToText(s.TotalFiles).substr(0, 10);
  if (s.SysOpMode) {
    screen.SetAttribute(kLightBlue);
  } else {
    SelectColor(door, ColorRole::kPrompt);
  }
  WriteText(door, std::string((19 - count.size()) / 2, ' '));
  if (s.SysOpMode) {
    screen.SetAttribute(kYellow);
  } else {
    SelectColor(door, ColorRole::kProgress);
  }
  WriteText(door, count);
}

void ScanCompleteStep(Door& door) {
  DoorState& s = door.state;
  TextScreen& screen = *door.platform.screen;
  screen.Present();
  ReadingPause(door, 500);

  std::string counter = IntToText(s.RecordIndex + 1);
  WriteText(door, std::string(counter.size(), ' '));
  int column = screen.WhereX();
  if (column >= 4) {
    for (int i = 0; i < column - 3; ++i) WriteText(door, "\b \b");
  }
  if (s.ScanComplete) AreaTotalsStep(door);

  SelectLocalColor(door, ColorRole::kProgress);
  if (s.SysOpMode) {
    LocalWriteLine(door, kYellow, kScanCompleteText);
    screen.WriteLine("");
  } else {
    const ColorSlot& slot = s.ColorSlots[static_cast<int>(ColorRole::kProgress)];
    if (!slot.AnsiCode.empty()) WriteText(door, s.AnsiPrefix.Str() + slot.AnsiCode.Str());
    WriteText(door, kScanCompleteText);
    WriteLine(door, "");
    ShowStatusBar(door);
  }
  screen.Present();
  ReadingPause(door, 500);

  if (s.SysOpMode && s.TotalFiles == 0) {
    screen.WriteLine("");
    LocalWrite(door, kLightBlue, "No files since specified date of [");
    LocalWrite(door, kLightCyan, s.SysOpDateText.empty() ? s.Today.View() : s.SysOpDateText.View());
    LocalWriteLine(door, kLightBlue, "]");
    screen.WriteLine("");
    NoteForSysOp(door, "no files since " +
                           (s.SysOpDateText.empty() ? s.Today.Str() : s.SysOpDateText.Str()) +
                           ": no listing made, and an archive from before is left as it was");
    DeleteListing(door);
    ReturnToBbs(door);
  }
}

void NoFilesPrompt(Door& door) {
  const DoorState& s = door.state;
  if (!s.NoAreaListed && s.AreaGranted) {
    WriteLine(door, "");
    SelectColor(door, ColorRole::kMessage);
    WriteText(door, "There are NO Files Since Specified Date of [");
    SelectColor(door, ColorRole::kValue);
    WriteText(door, s.ScanDate.View());
    SelectColor(door, ColorRole::kMessage);
    WriteLine(door, "]");
    WriteLine(door, "");
  }
  if (s.NoAreaListed && !s.AreaGranted) {
    WriteLine(door, "");
    SelectColor(door, ColorRole::kMessage);
    WriteLine(door, "There are NO Files in the FileList...");
    WriteLine(door, "");
  }
  WriteHotKeyPrompt(door, "[{R}]erun TOVRAN, ({Q})uit to BBS :");
}

}  // namespace tovran
