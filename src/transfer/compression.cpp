// The compression step after the listing is complete.
#include "transfer/compression.h"

#include "config/door_config.h"
#include "platform/dos_exec.h"
#include "run/call_log_events.h"
#include "run/door_files.h"
#include "terminal/output.h"
#include "terminal/status_bar.h"
#include "transfer/child_runner.h"
#include "util/text.h"

namespace tovran {
namespace {

constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kLightGreen = 10;

// The size of a file, opened as a file of bytes and closed again; a failure is the run-time
// I/O stop.
std::int32_t MeasureFile(Door& door, const std::string& path) {
  Files& files = *door.platform.files;
  FileHandle& handle = door.files.listingForSize;
  CloseQuietly(files, handle);
  CheckIo(files.Open(path, OpenAccess::kRead, handle), path);
  std::int64_t size = 0;
  DosError err = files.Size(handle, size);
  CheckIo(FirstError(err, CloseChecked(files, handle)), path);
  return static_cast<std::int32_t>(size);
}

void SingleBlanks(std::string& text) {
  for (std::size_t p = text.find("  "); p != std::string::npos; p = text.find("  ")) {
    text.erase(p, 1);
  }
}

// The program and its arguments from the chosen entry's Command; a Command without a blank
// gets one for good, so the program name always ends at a blank.
void BuildArchiverCommand(Door& door) {
  DoorState& s = door.state;
  ArchiverEntry& entry = door.config.Archivers[s.ArchiverChoice];
  if (entry.Command.View().find(' ') == std::string_view::npos) entry.Command += ' ';
  const CommandParts parts = SplitCommand(entry.Command.View(), ProgramBlank::kFirstOfCommand);

  std::string arguments(parts.tail);
  arguments += ' ';
  arguments += ArchivePath(door);
  arguments += ' ';
  arguments += door.config.ListingPath.Str();
  std::string program(parts.program);
  s.ArgumentText = arguments;
  s.ProgramText = program;
  program = s.ProgramText.Str();
  arguments = s.ArgumentText.Str();
  SingleBlanks(program);
  SingleBlanks(arguments);
  s.ProgramText = program;
  s.ArgumentText = arguments;
}

// Erases a file the door is about to make; only a file that is not there is no error. A file
// the door may not erase (read-only) is not its to replace either: the run stops, naming it.
void EraseBeforeMaking(Door& door, const std::string& path) {
  const DosError err = door.platform.files->Erase(path);
  if (err == kDosOk || err == kDosFileNotFound || err == kDosPathNotFound) return;
  throw IoStop{DosNumber(err), path, err == kDosAccessDenied ? kNotWritableHint : ""};
}

void CallerLine(Door& door, std::string_view words, std::string_view name) {
  SelectColor(door, ColorRole::kMessage);
  WriteText(door, words);
  SelectColor(door, ColorRole::kValue);
  WriteText(door, name);
}

}  // namespace

std::string FileNamePart(std::string_view path) {
  std::size_t last = path.find_last_of("/:\\");
  std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  return std::string(name.substr(0, 80));
}

void MakeArchive(Door& door) {
  DoorState& s = door.state;
  const std::string size = IntToText(s.ListingSize) + " bytes";
  if (s.SysOpMode) {
    LocalWrite(door, kYellow, "File Size of ");
    LocalWrite(door, kLightGreen, s.ListingName.View());
    LocalWriteLine(door, kYellow, " = " + size);
    if (s.CompressListing) {
      TextScreen& screen = *door.platform.screen;
      screen.WriteLine("");
      LocalWrite(door, kYellow, "Compressing ");
      LocalWrite(door, kLightGreen, s.ListingName.View());
      LocalWrite(door, kYellow, " to ");
      LocalWrite(door, kLightGreen, ArchiveDisplayName(door));
      LocalWriteLine(door, kYellow, "...");
      screen.WriteLine("");
    }
  } else {
    CallerLine(door, "File Size of ", s.ListingName.View());
    SelectColor(door, ColorRole::kMessage);
    WriteText(door, " = ");
    SelectColor(door, ColorRole::kValue);
    WriteLine(door, size);
    WriteLine(door, "");
    CallerLine(door, "Compressing ", s.ListingName.View());
    CallerLine(door, " to ", ArchiveDisplayName(door));
    SelectColor(door, ColorRole::kMessage);
    WriteLine(door, "...");
  }
  if (!s.CompressListing) return;
  if (s.ArchiverChoice < 1 || s.ArchiverChoice > kMaxArchivers) return;

  BuildArchiverCommand(door);
  const std::string archive = ArchivePath(door);
  // An archive another door holds is left alone; the one made here is held for the pass.
  LockPassFile(door, archive, false, door.files.archiveLock);
  // The archive must be this run's: one left at its path by another run (another caller's
  // listing) would be measured and sent as if the archiver had made it, and an archiver that
  // adds to an existing archive would keep the old entries.
  EraseBeforeMaking(door, archive);
  TextScreen& screen = *door.platform.screen;
  if (!s.SysOpMode) screen.ClearWindow();
  // The archiver runs in the listing's folder and is given the listing by its bare name, so
  // the archive holds the name alone, as a DOS archiver stored it, whatever its switches.
  RunChild(door, s.ProgramText.View(), s.ArgumentText.View(), ChildStdio::kConsole,
           {archive, door.config.ListingPath.Str()}, door.config.ListingPath.Str());
  // Whatever stands at the archive's path now, the archiver made.
  door.files.archiveMade = true;
  LogEvent(door, "archiver: " + ChildOutcome(door));
  // An archiver broken off in the middle leaves half an archive: it counts as none.
  if (door.platform.exec && door.platform.exec->LastEnding() == ChildEnding::kBroken)
    EraseBeforeMaking(door, archive);
  LockPassFile(door, archive, false, door.files.archiveLock);
  screen.WriteLine("");
  if (!s.SysOpMode) ShowStatusBar(door);
}

void ReportCompression(Door& door) {
  DoorState& s = door.state;
  WriteLine(door, "");
  if (s.SysOpMode) {
    if (s.CompressListing) {
      LocalWrite(door, kYellow, "Compressing of ");
      LocalWrite(door, kLightGreen, s.ListingName.View());
      LocalWrite(door, kYellow, " to ");
      LocalWrite(door, kLightGreen, ArchiveDisplayName(door));
      LocalWriteLine(door, kYellow, " is Complete...");
    }
  } else {
    CallerLine(door, "Compressing of ", s.ListingName.View());
    CallerLine(door, " to ", ArchiveDisplayName(door));
    SelectColor(door, ColorRole::kMessage);
    WriteLine(door, " is Complete...");
    WriteLine(door, "");
  }
  if (s.CompressListing) {
    try {
      s.ArchiveSize = MeasureFile(door, ArchivePath(door));
    } catch (IoStop& stop) {
      // No archive after the archiver ran: the SysOp is to look at the archiver, not at the
      // archive's path, and the console's earlier word of it is gone with the screen.
      if (stop.hint.empty() && stop.errorNumber == DosNumber(kDosFileNotFound) &&
          door.files.archiveMade)
        stop.hint = "the archiver made no archive: " + ChildOutcome(door);
      throw;
    }
  }
  const std::string size = IntToText(s.ArchiveSize) + " bytes";
  if (s.SysOpMode) {
    if (s.CompressListing) {
      door.platform.screen->WriteLine("");
      LocalWrite(door, kYellow, "File Size of ");
      LocalWrite(door, kLightGreen, ArchiveDisplayName(door));
      LocalWriteLine(door, kYellow, " = " + size);
    }
  } else {
    CallerLine(door, "File Size of ", ArchiveDisplayName(door));
    SelectColor(door, ColorRole::kMessage);
    WriteText(door, " = ");
    SelectColor(door, ColorRole::kValue);
    WriteLine(door, size);
  }
}

void CompressionStep(Door& door) {
  DoorState& s = door.state;
  WriteLine(door, "");
  s.ProgramText.Clear();
  s.ArgumentText.Clear();
  s.ArchiveName.Clear();
  s.ListingName.Clear();
  if (!door.config.ArchiveBase.empty())
    s.ArchiveName = FileNamePart(door.config.ArchiveBase.View());
  if (!door.config.ListingPath.empty())
    s.ListingName = FileNamePart(door.config.ListingPath.View());
  s.ListingSize = MeasureFile(door, door.config.ListingPath.Str());
  MakeArchive(door);
  ReportCompression(door);
}

}  // namespace tovran
