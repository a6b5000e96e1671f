// The pieces of the listing's lines: centring, the file line's middle part and sizes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "listing/file_base.h"

namespace tovran {

constexpr std::size_t kListingLineLimit = 80;

// Blank in front, then blank behind, until the text is at least width long. A blank put in
// front of an 80-character text pushes its last character out.
std::string CentreToWidth(std::string_view text, std::size_t width);
// A blank on both sides at once until the text is at least 77 long (the title lines).
std::string TitleCentre(std::string_view text);

// The size of a file in kilobytes: blocks of 128 bytes, halves rounded up.
inline std::int32_t KilobytesOf(std::uint16_t blocks) {
  return (std::int32_t{blocks} + 4) / 8;
}

// The 12 characters between the file name and its description: the flag of a file that
// cannot be had, else its count and size (wider only when those are).
std::string MiddlePart(const FileRecord& file);

// The description as listed: its first 50 characters without colour codes.
std::string ListedDescription(std::string_view description);
// An extended line as listed: 25 blanks, then the line's first 50 characters without colour
// codes.
std::string ExtendedLine(std::string_view line);

// The same texts appended to out, for the scan's lines: nothing is allocated while out has
// room.
void AppendMiddlePart(std::string& out, const FileRecord& file);
void AppendListedDescription(std::string& out, std::string_view description);
void AppendExtendedLine(std::string& out, std::string_view line);
// StripColorCodes of text appended to out: "|" and the two characters behind it go first,
// then "^" and the one behind it.
void AppendStripped(std::string& out, std::string_view text);

// The same texts written to out, which has room for them; each returns the count written.
// The middle part of a file of that status, count and size: at most kMiddlePartMax.
constexpr std::size_t kMiddlePartMax = 16;
std::size_t MiddlePartInto(std::uint8_t status, std::int16_t cts, std::uint16_t blocks, char* out);
// StripColorCodes of text's first 255 characters: at most as many as text has.
std::size_t StripInto(std::string_view text, char* out);

// The area title line, before centring to 78.
std::string AreaTitleText(std::string_view areaTitle);
// "TOTAL of ...k in ... file(s)", before centring to 77.
std::string GrandTotalText(std::int64_t kilobytes, std::int64_t files);
// The middle line of an area totals block, after "TOTALS: ".
std::string AreaTotalsText(std::int64_t kilobytes, std::int64_t files);

}  // namespace tovran
