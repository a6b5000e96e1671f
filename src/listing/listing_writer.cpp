// The listing's writes and their failure stops.
#include "listing/listing_writer.h"

#include "run/door_files.h"
#include "terminal/caller_line.h"
#include "terminal/ending.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/status_bar.h"

namespace tovran {
namespace {

// Light blue as a PC text attribute.
constexpr std::uint8_t kLightBlue = 9;
constexpr std::string_view kDiskFullText = "TOVRAN Error: The BBS Drive has run out of Space!!!";

}  // namespace

void ListingWriteLine(Door& door, std::string_view text) {
  if (DosError err = door.files.listing.WriteLine(text); err != kDosOk)
    ListingWriteFailed(door, err);
}

void GuardedListingWrite(Door& door, std::string_view text, bool lineEnd) {
  TextWriter& listing = door.files.listing;
  DosError err = lineEnd ? listing.WriteLine(text) : listing.Write(text);
  if (err != kDosOk) DiskFullStop(door);
}

void GuardedListingFlush(Door& door) {
  if (door.files.listing.Flush() != kDosOk) DiskFullStop(door);
}

void DiskFullStop(Door& door) {
  DoorState& s = door.state;
  // The caller's run goes home as from any other stop, with the pass's files deleted; the
  // SysOp's ends in the I/O stop, which leaves whatever this pass did not make.
  if (s.SysOpMode)
    DeleteMadeFiles(door);
  else
    DeleteListingAndArchive(door);
  if (ComCarrier(door.serial)) ClearLine(door);
  if (s.SysOpMode) {
    TextScreen& screen = *door.platform.screen;
    for (int i = 0; i < 3; ++i) screen.WriteLine("");
    LocalWriteLine(door, kLightBlue, kDiskFullText);
    screen.WriteLine("");
    // No caller waits for the door here, but perhaps a script does: the run does not end as
    // a success.
    throw IoStop{DosNumber(kDosWriteFailed), door.config.ListingPath.Str(), kNoSpaceHint};
  }
  ShowStatusBar(door);
  for (int i = 0; i < 3; ++i) WriteLine(door, "");
  SelectColor(door, ColorRole::kMessage);
  WriteLine(door, kDiskFullText);
  WriteLine(door, "");
  WriteHotKeyPrompt(door, "[{Q}]uit to BBS :");
  ReadUntilKey(door, "Q\r");
  EchoChoice(door, ColorRole::kHotKey, "Quit to BBS", true);
  ReturnToBbs(door);
}

void ListingWriteFailed(Door& door, DosError err) {
  // A listing that could not even be made is somebody else's file: it stays as it is.
  DeleteMadeFiles(door);
  std::string hint;
  if (door.state.SysOpMode && err == kDosWriteFailed) hint = kNoSpaceHint;
  if (err == kDosAccessDenied) hint = kNotWritableHint;
  throw IoStop{DosNumber(err), door.config.ListingPath.Str(), hint};
}

}  // namespace tovran
