// The pieces of the listing's lines: centring, the file line's middle part, the totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "listing/board.h"

namespace tovran {

constexpr std::size_t kListingLineLimit = 80;

// Blank in front, then blank behind, until the text is at least width long. A blank put in
// front of an 80-character text pushes its last character out.
std::string CentreToWidth(std::string_view text, std::size_t width);
// A blank on both sides at once until the text is at least 77 long (the title lines).
std::string TitleCentre(std::string_view text);

// The texts written to out, which has room for them; each returns the count written.
// The 12 characters between the file name and its description: the flag of a file that
// cannot be had (FileStatus bits), else its count and size (wider only when those are). At
// most kMiddlePartMax.
constexpr std::size_t kMiddlePartMax = 32;
std::size_t MiddlePartInto(std::uint8_t status, std::int32_t downloads, std::int32_t kilobytes,
                           char* out);
// The area title line, before centring to 78.
std::string AreaTitleText(std::string_view areaTitle);
// "TOTAL of ...k in ... file(s)", before centring to 77.
std::string GrandTotalText(std::int64_t kilobytes, std::int64_t files);
// The middle line of an area totals block, after "TOTALS: ".
std::string AreaTotalsText(std::int64_t kilobytes, std::int64_t files);

}  // namespace tovran
