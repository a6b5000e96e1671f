// The caller's time for the call, counted on the clock's time of day between looks.
#include "terminal/call_time.h"

#include <string>

#include "run/call_log_events.h"
#include "run/door_files.h"
#include "terminal/ending.h"
#include "terminal/output.h"
#include "util/text.h"

namespace tovran {
namespace {

std::string Minutes(std::int64_t minutes) {
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

void WarnCaller(Door& door, std::int64_t leftMs) {
  WriteLine(door, "");
  SelectColor(door, ColorRole::kMessage);
  WriteLine(door, "Only " + Minutes(MinutesBegun(leftMs)) + " left for this call...");
}

}  // namespace

void TakeCallTime(Door& door, std::optional<std::int32_t> secondsLeft) {
  CallTime& t = door.callTime;
  if (t.taken) return;
  t.taken = true;
  if (!door.platform.callerTimeLimit || !secondsLeft) return;
  t.leftMs = static_cast<std::int64_t>(*secondsLeft) * 1000;
  t.countedAtMs = MsOfDay(door.platform.clock->Time());
}

std::optional<std::int64_t> CallTimeLeftMs(Door& door) {
  CallTime& t = door.callTime;
  if (!t.leftMs) return std::nullopt;
  // Counted from look to look, the day's wrap at midnight costs nothing.
  const std::int64_t now = MsOfDay(door.platform.clock->Time());
  *t.leftMs -= MsBetween(t.countedAtMs, now);
  t.countedAtMs = now;
  if (*t.leftMs < 0) *t.leftMs = 0;
  return t.leftMs;
}

void WatchCallTime(Door& door) {
  const std::optional<std::int64_t> left = CallTimeLeftMs(door);
  if (!left) return;
  if (*left == 0) CloseDown(door, "the caller's time is up");
  CallTime& t = door.callTime;
  if (!t.warned && *left <= kTimeWarningMs) {
    t.warned = true;
    WarnCaller(door, *left);
  }
}

std::int64_t MinutesBegun(std::int64_t ms) {
  return (ms + 59'999) / 60'000;
}

std::optional<std::int64_t> EstimatedTransferMs(const Door& door) {
  const std::int32_t rate = door.state.CallerBitsPerSecond;
  if (rate <= 0) return std::nullopt;
  return static_cast<std::int64_t>(door.state.ArchiveSize) * 10 * 1000 / rate;
}

bool TransferOutlastsTime(Door& door) {
  const std::optional<std::int64_t> left = CallTimeLeftMs(door);
  const std::optional<std::int64_t> needed = EstimatedTransferMs(door);
  if (!left || !needed || *needed <= *left) return false;
  LogEvent(door, "transfer not started: it would take " + std::to_string(*needed / 1000) +
                     " s, the caller has " + std::to_string(*left / 1000) + " s left");
  WriteLine(door, "");
  SelectColor(door, ColorRole::kMessage);
  WriteText(door, "Not enough time left: ");
  SelectColor(door, ColorRole::kValue);
  WriteText(door, ArchiveDisplayName(door));
  SelectColor(door, ColorRole::kMessage);
  // Those begun of the need, those whole of the time left: the two never read the same.
  WriteLine(door, " takes about " + Minutes(MinutesBegun(*needed)) + ", " +
                      std::to_string(*left / 60'000) + " left...");
  WriteLine(door, "");
  return true;
}

}  // namespace tovran
