// What the caller and the SysOp see while the listing is made: the progress frame and line,
// the SysOp's area status line, the end of the scan, the abort and the disk-full stop; and
// the checked writes to the listing.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/context.h"

namespace tovran {

// Code page 437 frame characters.
constexpr char kFrameTopLeft = static_cast<char>(218);
constexpr char kFrameTopRight = static_cast<char>(191);
constexpr char kFrameHorizontal = static_cast<char>(196);
constexpr char kFrameVertical = static_cast<char>(179);

// After an area's list is opened (n files): the frame on the first call of a pass, then the
// area's part of the progress line; in caller mode also the SysOp's status line.
void ScanProgress(Door& door, std::int16_t n, std::string_view acs);
// Local row 24 names the area, its file count and access condition; the cursor goes back to
// the given column and row.
void AreaStatusLine(Door& door, int column, int row, std::string_view areaTitle, std::int16_t n,
                    std::string_view acs);
// The area totals block to the listing, and the running file count on the progress line.
void AreaTotalsStep(Door& door);
// The end of the scan on screen and the last totals block; a SysOp run without a file ends
// here.
void ScanCompleteStep(Door& door);
// Caller mode, no file found: why, and the Rerun / Quit prompt (the key is read by the scan).
void NoFilesPrompt(Door& door);
// Polled between the scan's steps. True when the caller aborted (files closed, listing
// deleted); the SysOp's Esc, a lost carrier and a request to stop end the program instead.
bool AbortCheck(Door& door);

// AbortCheck as a scan polls it, knowing from the start what a check can find in this run:
// in a SysOp run without a keyboard, only a request to stop, which is then all it asks.
class AbortPoll {
 public:
  explicit AbortPoll(Door& door);
  // What AbortCheck answers.
  bool operator()() {
    // A check with nothing to find finds it in one look at the line: AbortCheck would answer
    // false, having taken nothing.
    if (!stopOnly_) return !Quiet() && AbortCheck(door_);
    // A stop is looked for at every kStopEvery-th poll: microseconds apart in a scan.
    if (--untilStopLook_ == 0) StopOnly();
    return false;
  }
  // True when AbortCheck, asked now, would find nothing to act on: no request to stop, no
  // local key, nothing from the caller and, for a remote caller, the carrier there. Takes
  // nothing and ends nothing; a run that polls only for a stop answers false (the poll
  // itself decides when to look).
  bool Quiet();

 private:
  static constexpr int kStopEvery = 16;
  void StopOnly();
  Door& door_;
  bool stopOnly_;
  int untilStopLook_ = 1;
};

// A write of the area totals block; a failure is the disk-full stop.
void GuardedListingWrite(Door& door, std::string_view text, bool lineEnd);
// The end of the area totals block: everything buffered goes to the disk, and a failure is
// the disk-full stop.
void GuardedListingFlush(Door& door);
// Out of space: the listing and the archive deleted, the message, back to the BBS.
[[noreturn]] void DiskFullStop(Door& door);

// Every other write to the listing: a failure is the run-time I/O stop.
void ListingWrite(Door& door, std::string_view text);
void ListingWriteLine(Door& door, std::string_view text);
// The listing could not be written whole (error err): it is deleted, and the run ends through
// the run-time I/O stop; a SysOp run that found no room says so.
[[noreturn]] void ListingWriteFailed(Door& door, DosError err);

}  // namespace tovran
