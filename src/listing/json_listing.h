// The listing as one JSON document for programs (a site search, a feed of new files): the
// board, its areas and their files, texts as stored and without their codes. Streamed.
#pragma once

#include <cstdint>
#include <string>

#include "listing/listing_events.h"
#include "listing/replaced_file.h"
#include "platform/files.h"

namespace tovran {

class JsonListing : public ListingEvents {
 public:
  JsonListing(Files& files, std::string path) : file_(files, std::move(path)) {}

  void RunStart(const ListingRunStart& run) override;
  void AreaStart(const ListingAreaStart& area) override;
  void File(const ListingFile& file) override;
  void AreaEnd(const ListingTotals& area) override;
  void RunEnd(const ListingRunEnd& end) override;

  // Writes all of it (after RunEnd), not yet in its place; the first failure.
  DosError Complete() { return file_.Complete(); }
  // Puts the document in its place (after RunEnd); on a failure the one before it stays.
  DosError Finish() { return file_.Commit(); }
  DosError Error() const { return file_.Error(); }

 private:
  ReplacedFile file_;
  ColorDialect codes_ = ColorDialect::kRenegade;
  bool firstArea_ = true;
  bool firstFile_ = true;
};

}  // namespace tovran
