// What a scan tells the writers of its other forms (the web page, the JSON document) as it
// walks the board: the run, each area, each file, each area's end and the run's end, in order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "listing/colour_reader.h"

namespace tovran {

// A calendar date, as the listing's other forms write it (ISO 8601).
struct ListingDate {
  int year = 1985;
  int month = 1;
  int day = 1;
};

// A time of day, to the second.
struct ListingTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Why a listed file cannot be had: the word the text listing shows in its place of count and
// size, one word per file (the board's first by the listing's order of precedence).
enum class FileStatusWord { kNone, kOffline, kResume, kUnvalid };

// "OFFLINE", "RESUME", "UNVALID", or empty for none.
std::string_view StatusText(FileStatusWord status);

// The date of a day number of the BBS's calendar (day 0 is 01/01/85).
ListingDate DateOfDayNumber(std::int64_t dayNumber);

// The texts below are the board's own bytes (code page 437, colour codes in the board's
// dialect), valid for the call only.
struct ListingRunStart {
  std::string_view boardName;
  ListingDate made;
  ListingTime madeAt;
  std::optional<ListingDate> dateAsked;          // none: all dates
  ColorDialect codes = ColorDialect::kRenegade;  // of the name, titles, header and footer
  std::span<const std::string_view> header;      // the SysOp's header file's lines as stored
};

struct ListingAreaStart {
  std::string_view code;   // the area's name on the board (Renegade: its file's base name)
  std::string_view title;  // as stored, colour codes kept
  std::int64_t order = 0;  // 1 for the board's first area
};

struct ListingFile {
  std::string_view name;
  std::optional<std::uint64_t> sizeBytes;  // none where the board keeps only kilobytes
  std::int64_t kilobytes = 0;              // as the text listing shows the size
  std::int64_t downloads = 0;
  ListingDate uploaded;
  FileStatusWord status = FileStatusWord::kNone;
  // The description's first line, then its extended lines, as stored.
  std::span<const std::string_view> description;
  ColorDialect codes = ColorDialect::kRenegade;
};

struct ListingTotals {
  std::int64_t files = 0;
  std::int64_t kilobytes = 0;
};

// The footer comes last in the text listing, read only there.
struct ListingRunEnd {
  ListingTotals total;
  std::span<const std::string_view> footer;  // the SysOp's footer file's lines as stored
};

// Called by the scan in this order: RunStart; for each listed area AreaStart, File for each
// listed file, AreaEnd; then RunEnd. A writer keeps its first failure and writes nothing
// after it; Finish puts the whole document in its place, or leaves the one before it.
class ListingEvents {
 public:
  virtual ~ListingEvents() = default;
  virtual void RunStart(const ListingRunStart& run) = 0;
  virtual void AreaStart(const ListingAreaStart& area) = 0;
  virtual void File(const ListingFile& file) = 0;
  virtual void AreaEnd(const ListingTotals& area) = 0;
  virtual void RunEnd(const ListingRunEnd& end) = 0;
};

}  // namespace tovran
