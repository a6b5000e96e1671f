// What the caller and the SysOp see while the listing is made: the progress frame and line,
// the SysOp's area status line and the end of the scan.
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
void ScanProgress(Door& door, std::int32_t n, std::string_view acs);
// Local row 24 names the area, its file count and access condition; the cursor goes back to
// the given column and row.
void AreaStatusLine(Door& door, int column, int row, std::string_view areaTitle, std::int32_t n,
                    std::string_view acs);
// The area totals block to the listing, and the running file count on the progress line.
void AreaTotalsStep(Door& door);
// The end of the scan on screen and the last totals block; a SysOp run without a file ends
// here.
void ScanCompleteStep(Door& door);
// Caller mode, no file found: why, and the Rerun / Quit prompt (the key is read by the scan).
void NoFilesPrompt(Door& door);
}  // namespace tovran
