// The listing's other forms told and finished together.
#include "listing/listing_forms.h"

namespace tovran {

ListingForms::ListingForms(Files& files, const std::optional<std::string>& htmlPath,
                           const std::optional<std::string>& jsonPath)
    : htmlPath_(htmlPath.value_or("")), jsonPath_(jsonPath.value_or("")) {
  if (htmlPath) html_.emplace(files, *htmlPath);
  if (jsonPath) json_.emplace(files, *jsonPath);
}

void ListingForms::RunStart(const ListingRunStart& run) {
  if (html_) html_->RunStart(run);
  if (json_) json_->RunStart(run);
}

void ListingForms::AreaStart(const ListingAreaStart& area) {
  if (html_) html_->AreaStart(area);
  if (json_) json_->AreaStart(area);
}

void ListingForms::File(const ListingFile& file) {
  if (html_) html_->File(file);
  if (json_) json_->File(file);
}

void ListingForms::AreaEnd(const ListingTotals& area) {
  if (html_) html_->AreaEnd(area);
  if (json_) json_->AreaEnd(area);
}

void ListingForms::RunEnd(const ListingRunEnd& end) {
  if (html_) html_->RunEnd(end);
  if (json_) json_->RunEnd(end);
}

std::optional<ListingFormFailure> ListingForms::Failure() const {
  if (html_ && html_->Error() != kDosOk) return ListingFormFailure{html_->Error(), htmlPath_};
  if (json_ && json_->Error() != kDosOk) return ListingFormFailure{json_->Error(), jsonPath_};
  return std::nullopt;
}

std::optional<ListingFormFailure> ListingForms::Finish() {
  // Both are written whole before either is put in place, so that neither is when one cannot
  // be written: both stay as they were.
  if (html_) IgnoreError(html_->Complete());  // kept as the page's failure
  if (json_) IgnoreError(json_->Complete());
  if (auto failed = Failure()) return failed;
  if (html_) {
    if (DosError err = html_->Finish(); err != kDosOk) return ListingFormFailure{err, htmlPath_};
  }
  if (json_) {
    if (DosError err = json_->Finish(); err != kDosOk) return ListingFormFailure{err, jsonPath_};
  }
  return std::nullopt;
}

}  // namespace tovran
