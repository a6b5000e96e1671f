// The listing's other forms a SysOp's run asked for (the web page, the JSON document), told
// the scan's events together and put in their places together.
#pragma once

#include <optional>
#include <string>

#include "listing/html_listing.h"
#include "listing/json_listing.h"
#include "listing/listing_events.h"
#include "platform/files.h"

namespace tovran {

// Which form failed and how.
struct ListingFormFailure {
  DosError error = kDosOk;
  std::string path;
};

class ListingForms : public ListingEvents {
 public:
  ListingForms(Files& files, const std::optional<std::string>& htmlPath,
               const std::optional<std::string>& jsonPath);

  void RunStart(const ListingRunStart& run) override;
  void AreaStart(const ListingAreaStart& area) override;
  void File(const ListingFile& file) override;
  void AreaEnd(const ListingTotals& area) override;
  void RunEnd(const ListingRunEnd& end) override;

  // The first form that has failed so far, in the order page, document.
  std::optional<ListingFormFailure> Failure() const;
  // Puts every form in its place; on a failure the ones not yet put there are left as they
  // were (the page before stays) and the failure is answered.
  std::optional<ListingFormFailure> Finish();

 private:
  std::optional<HtmlListing> html_;
  std::optional<JsonListing> json_;
  std::string htmlPath_;
  std::string jsonPath_;
};

}  // namespace tovran
