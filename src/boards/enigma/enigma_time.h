// ENiGMA½'s timestamps (ISO 8601 with the writer's offset, "2026-12-22T23:59:59.000-07:00")
// as seconds since 1970 UTC, and such a moment as the door's local MM/DD/YY date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovran {

// nullopt for a text that is not such a timestamp. Fractions of a second are dropped; a
// missing offset or "Z" is UTC.
std::optional<std::int64_t> ParseEnigmaTimestamp(std::string_view text);

// The local calendar date of a moment, MM/DD/YY, by the door's time zone.
std::string LocalDateOf(std::int64_t utcSeconds);

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace tovran
