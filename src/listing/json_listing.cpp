// The JSON document of the listing, written as the scan goes: one object per line for each
// file, so the document can be read a file at a time as well as whole.
#include "listing/json_listing.h"

#include "listing/web_text.h"

namespace tovran {
namespace {

// {"plain":[...],"stored":[...]} of lines in the dialect.
void AppendLines(std::string& out, std::span<const std::string_view> lines, ColorDialect codes) {
  out.append("{\"plain\":[");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out.push_back(',');
    AppendJsonPlain(out, lines[i], codes);
  }
  out.append("],\"stored\":[");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out.push_back(',');
    AppendJsonString(out, lines[i]);
  }
  out.append("]}");
}

void AppendNumber(std::string& out, std::int64_t n) {
  out.append(std::to_string(n));
}

void AppendDateString(std::string& out, const ListingDate& date) {
  out.push_back('"');
  AppendIsoDate(out, date);
  out.push_back('"');
}

}  // namespace

void JsonListing::RunStart(const ListingRunStart& run) {
  if (file_.Open() != kDosOk) return;
  codes_ = run.codes;
  std::string& out = file_.Out();
  out.append("{\"format\":\"tovran-listing\",\"version\":1,\n\"board\":");
  AppendJsonString(out, run.boardName);
  out.append(",\n\"made\":\"");
  AppendIsoDate(out, run.made);
  out.push_back('T');
  AppendIsoTime(out, run.madeAt);
  out.append("\",\n\"dateAsked\":");
  if (run.dateAsked) {
    AppendDateString(out, *run.dateAsked);
  } else {
    out.append("\"all\"");
  }
  out.append(",\n\"codes\":\"").append(DialectName(run.codes)).append("\",\n\"header\":");
  AppendLines(out, run.header, run.codes);
  out.append(",\n\"areas\":[");
  firstArea_ = true;
  file_.Flush();
}

void JsonListing::AreaStart(const ListingAreaStart& area) {
  if (file_.Error() != kDosOk) return;
  std::string& out = file_.Out();
  if (!firstArea_) out.push_back(',');
  firstArea_ = false;
  out.append("\n{\"order\":");
  AppendNumber(out, area.order);
  out.append(",\"code\":");
  AppendJsonString(out, area.code);
  out.append(",\"title\":");
  AppendJsonPlain(out, area.title, codes_);
  out.append(",\"titleStored\":");
  AppendJsonString(out, area.title);
  out.append(",\n\"files\":[");
  firstFile_ = true;
  file_.Flush();
}

void JsonListing::File(const ListingFile& file) {
  if (file_.Error() != kDosOk) return;
  std::string& out = file_.Out();
  if (!firstFile_) out.push_back(',');
  firstFile_ = false;
  out.append("\n{\"name\":");
  AppendJsonString(out, file.name);
  out.append(",\"sizeBytes\":");
  out.append(file.sizeBytes ? std::to_string(*file.sizeBytes) : std::string("null"));
  out.append(",\"kilobytes\":");
  AppendNumber(out, file.kilobytes);
  out.append(",\"downloads\":");
  AppendNumber(out, file.downloads);
  out.append(",\"uploaded\":");
  AppendDateString(out, file.uploaded);
  out.append(",\"status\":");
  if (file.status == FileStatusWord::kNone) {
    out.append("null");
  } else {
    out.push_back('"');
    out.append(StatusText(file.status));
    out.push_back('"');
  }
  out.append(",\"codes\":\"").append(DialectName(file.codes)).append("\",\"description\":");
  AppendLines(out, file.description, file.codes);
  out.push_back('}');
  file_.Flush();
}

void JsonListing::AreaEnd(const ListingTotals& area) {
  if (file_.Error() != kDosOk) return;
  std::string& out = file_.Out();
  out.append("],\n\"fileCount\":");
  AppendNumber(out, area.files);
  out.append(",\"kilobytes\":");
  AppendNumber(out, area.kilobytes);
  out.push_back('}');
  file_.Flush();
}

void JsonListing::RunEnd(const ListingRunEnd& end) {
  if (file_.Error() != kDosOk) return;
  std::string& out = file_.Out();
  out.append("],\n\"totals\":{\"files\":");
  AppendNumber(out, end.total.files);
  out.append(",\"kilobytes\":");
  AppendNumber(out, end.total.kilobytes);
  out.append("},\n\"footer\":");
  AppendLines(out, end.footer, codes_);
  out.append("}\n");
  file_.Flush();
}

}  // namespace tovran
