// Writing the run's events to the SysOp's call log.
#include "run/call_log_events.h"

#include <string>

#include "platform/call_log.h"
#include "platform/dos_paths.h"
#include "run/door_files.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

// A file of the door's as it is on this machine's disk, not as the configuration spells it.
std::string OnDisk(const Door& door, const std::string& dosPath) {
  return door.platform.paths ? HostPathOf(*door.platform.paths, dosPath) : dosPath;
}

}  // namespace

void LogEvent(Door& door, std::string_view event) {
  if (door.platform.log) door.platform.log->Write(event);
}

void LogCallStart(Door& door, std::string_view userBase) {
  if (!door.platform.log) return;
  const DoorState& s = door.state;
  if (door.callLogged) {
    LogEvent(door, "new pass: " + VisibleCp437(s.CallerName.View()));
    return;
  }
  door.callLogged = true;
  std::string event = "call: " + VisibleCp437(s.CallerName.View()) + " (" + std::string(userBase) +
                      " record " + std::to_string(s.UserNumber) + ")";
  if (s.ComPort == 0) {
    event += ", a local call (COM0)";
  } else {
    event += " on COM" + std::to_string(s.ComPort);
    if (!s.LineRateText.empty()) event += " at " + VisibleCp437(s.LineRateText.View());
    std::string line =
        door.platform.fossil
            ? door.platform.fossil->LineName(static_cast<std::uint8_t>(s.ComPort - 1))
            : "";
    if (!line.empty()) event += ", line " + VisibleUtf8(line);
    event += s.Remote ? ", carrier present" : ", no carrier: a local call";
  }
  LogEvent(door, event);
}

void LogListing(Door& door) {
  if (!door.platform.log) return;
  const DoorState& s = door.state;
  std::string since = s.ScanDate.empty() || s.ScanDate.View() == " "
                          ? std::string("all files")
                          : "since " + VisibleCp437(s.ScanDate.View());
  std::string areas = s.SysOpMode ? "all areas" : s.ScanSetOnly ? "the scan set" : "all areas";
  LogEvent(door, "listing " + OnDisk(door, door.config.ListingPath.Str()) + ": " +
                     std::to_string(s.TotalFiles) + " file(s), " +
                     std::to_string(s.TotalKilobytes) + "k, " + since + ", " + areas);
}

void LogArchive(Door& door) {
  if (!door.platform.log || !door.state.CompressListing) return;
  LogEvent(door, "archive " + OnDisk(door, ArchivePath(door)) + ": " +
                     std::to_string(door.state.ArchiveSize) + " bytes from a listing of " +
                     std::to_string(door.state.ListingSize) + " bytes");
}

}  // namespace tovran
