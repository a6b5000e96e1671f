// The JSON document of the listing, written as the scan goes: one object per line for each
// file, so the document can be read a file at a time as well as whole.
#include "listing/json_listing.h"

#include "listing/web_text.h"

namespace tovran {
namespace {

// "plain":[...],"stored":[...] of lines in the dialect; "stored" left out when every line is
// the same as its plain one, which halves a document of few colour codes.
void AppendLineArrays(WebOut& out, std::span<const std::string_view> lines, ColorDialect codes) {
  out.Put("\"plain\":[");
  bool same = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out.Put(',');
    same = AppendJsonPlain(out, lines[i], codes) && same;
  }
  if (same) {
    out.Put(']');
    return;
  }
  out.Put("],\"stored\":[");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out.Put(',');
    AppendJsonString(out, lines[i]);
  }
  out.Put(']');
}

// {"plain":[...],"stored":[...]}
void AppendLines(WebOut& out, std::span<const std::string_view> lines, ColorDialect codes) {
  out.Put('{');
  AppendLineArrays(out, lines, codes);
  out.Put('}');
}

void AppendDateString(WebOut& out, const ListingDate& date) {
  out.Put('"');
  AppendIsoDate(out, date);
  out.Put('"');
}

}  // namespace

void JsonListing::RunStart(const ListingRunStart& run) {
  if (file_.Open() != kDosOk) return;
  file_.Out().Reserve(ReplacedFile::kWaitingRoom);
  codes_ = run.codes;
  WebOut& out = file_.Out();
  out.Put("{\"format\":\"tovran-listing\",\"version\":1,\n\"board\":");
  AppendJsonString(out, run.boardName);
  out.Put(",\n\"made\":\"");
  AppendIsoDate(out, run.made);
  out.Put('T');
  AppendIsoTime(out, run.madeAt);
  out.Put("\",\n\"dateAsked\":");
  if (run.dateAsked) {
    AppendDateString(out, *run.dateAsked);
  } else {
    out.Put("\"all\"");
  }
  out.Put(",\n\"codes\":\"");
  out.Put(DialectName(run.codes));
  out.Put("\",\n\"header\":");
  AppendLines(out, run.header, run.codes);
  out.Put(",\n\"areas\":[");
  firstArea_ = true;
  file_.Flush();
}

void JsonListing::AreaStart(const ListingAreaStart& area) {
  if (file_.Error() != kDosOk) return;
  WebOut& out = file_.Out();
  if (!firstArea_) out.Put(',');
  firstArea_ = false;
  out.Put("\n{\"order\":");
  AppendNumber(out, area.order);
  out.Put(",\"code\":");
  AppendJsonString(out, area.code);
  out.Put(",\"title\":");
  if (!AppendJsonPlain(out, area.title, codes_)) {
    out.Put(",\"titleStored\":");
    AppendJsonString(out, area.title);
  }
  out.Put(",\n\"files\":[");
  firstFile_ = true;
  file_.Flush();
}

void JsonListing::File(const ListingFile& file) {
  if (file_.Error() != kDosOk) return;
  WebOut& out = file_.Out();
  if (!firstFile_) out.Put(',');
  firstFile_ = false;
  // The files are most of the document: the dialect is the document's, the status only there
  // when there is one, the lines straight in the file's object.
  out.Put("\n{\"name\":");
  AppendJsonString(out, file.name);
  out.Put(",\"bytes\":");
  if (file.sizeBytes) {
    AppendNumber(out, static_cast<std::int64_t>(*file.sizeBytes));
  } else {
    out.Put("null");
  }
  out.Put(",\"kilobytes\":");
  AppendNumber(out, file.kilobytes);
  out.Put(",\"downloads\":");
  AppendNumber(out, file.downloads);
  out.Put(",\"uploaded\":");
  AppendDateString(out, file.uploaded);
  if (file.status != FileStatusWord::kNone) {
    out.Put(",\"status\":\"");
    out.Put(StatusText(file.status));
    out.Put('"');
  }
  out.Put(',');
  AppendLineArrays(out, file.description, file.codes);
  out.Put('}');
  file_.Flush();
}

void JsonListing::AreaEnd(const ListingTotals& area) {
  if (file_.Error() != kDosOk) return;
  WebOut& out = file_.Out();
  out.Put("],\n\"fileCount\":");
  AppendNumber(out, area.files);
  out.Put(",\"kilobytes\":");
  AppendNumber(out, area.kilobytes);
  out.Put('}');
  file_.Flush();
}

void JsonListing::RunEnd(const ListingRunEnd& end) {
  if (file_.Error() != kDosOk) return;
  WebOut& out = file_.Out();
  out.Put("],\n\"totals\":{\"files\":");
  AppendNumber(out, end.total.files);
  out.Put(",\"kilobytes\":");
  AppendNumber(out, end.total.kilobytes);
  out.Put("},\n\"footer\":");
  AppendLines(out, end.footer, codes_);
  out.Put("}\n");
  file_.Flush();
}

}  // namespace tovran
