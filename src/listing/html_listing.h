// The listing as one web page: the board, its areas with their files and totals, colours and
// glyphs as the board shows them, everything from the board escaped. Streamed as the scan goes.
#pragma once

#include <cstdint>
#include <string>

#include "listing/listing_events.h"
#include "listing/replaced_file.h"
#include "platform/files.h"

namespace tovran {

class HtmlListing : public ListingEvents {
 public:
  HtmlListing(Files& files, std::string path)
      : file_(files, path), contents_(files, std::move(path) + ".toc") {}

  void RunStart(const ListingRunStart& run) override;
  void AreaStart(const ListingAreaStart& area) override;
  void File(const ListingFile& file) override;
  void AreaEnd(const ListingTotals& area) override;
  void RunEnd(const ListingRunEnd& end) override;

  // Writes all of it (after RunEnd), not yet in its place; the first failure.
  DosError Complete() { return file_.Complete(); }
  // Puts the page in its place (after RunEnd); on a failure the page before it stays.
  DosError Finish() { return file_.Commit(); }
  DosError Error() const { return file_.Error(); }

 private:
  ReplacedFile file_;
  // The rows of the areas' table, one per area, known at each area's end: kept in memory
  // while they are few, spooled to a file beside the page once they are not.
  ReplacedFile contents_;
  ColorDialect codes_ = ColorDialect::kRenegade;
  WebOut areaTitle_;
  std::int64_t areaOrder_ = 0;
};

}  // namespace tovran
