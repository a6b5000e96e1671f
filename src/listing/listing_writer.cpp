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
  // Both runs delete the listing and the archive at its path: an archive left from an
  // earlier run would be published as if it held today's list. A read-only one stays.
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
  ListingFormFailed(door, err, door.config.ListingPath.Str());
}

void ListingFormFailed(Door& door, DosError err, const std::string& path) {
  // A listing that could not even be made is somebody else's file: it stays as it is. One
  // this pass made that ran out of room goes as in the out-of-space stop, with the archive.
  if (err == kDosWriteFailed && door.files.listingMade)
    DeleteListingAndArchive(door);
  else
    DeleteMadeFiles(door);
  std::string hint;
  if (door.state.SysOpMode && err == kDosWriteFailed) hint = kNoSpaceHint;
  if (err == kDosAccessDenied) {
    const std::string why = door.platform.files->NotOwnReason();
    hint = why.empty() ? std::string(kNotWritableHint) : NotOwnHint(why);
  }
  throw IoStop{DosNumber(err), path, hint};
}

}  // namespace tovran
