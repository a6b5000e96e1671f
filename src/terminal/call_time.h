// The caller's time for the call: the drop file's time left as a deadline, the warning before
// it, the close down when it passes, and whether a transfer still fits in it.
#pragma once

#include <cstdint>
#include <optional>

#include "run/context.h"

namespace tovran {

// How long before the end the caller is told.
constexpr std::int64_t kTimeWarningMs = 2 * 60 * 1000;

// The drop file's time left (seconds; none where it gives none) starts the count, on the
// run's first caller's pass only; with the SysOp's setting off nothing is counted.
void TakeCallTime(Door& door, std::optional<std::int32_t> secondsLeft);
// The time left now, counted on from the last look; none when the call has no limit.
std::optional<std::int64_t> CallTimeLeftMs(Door& door);
// One look at the call's time, from the call supervision: the warning once the time left is
// kTimeWarningMs or less, and the close down once it is gone.
void WatchCallTime(Door& door);
// The minutes shown for a time left: those begun count, so "1 minute" means the last one.
std::int64_t MinutesBegun(std::int64_t ms);
// How long the archive would take at the drop file's rate, in milliseconds: ten bits a byte;
// none when the file gives no rate.
std::optional<std::int64_t> EstimatedTransferMs(const Door& door);
// True when the archive's transfer would outlast the caller's time; the caller is told why.
bool TransferOutlastsTime(Door& door);

}  // namespace tovran
