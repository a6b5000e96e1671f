// The web page of the listing, written as the scan goes.
#include "listing/html_listing.h"

#include "listing/web_text.h"

namespace tovran {
namespace {

// The PC's sixteen colours, the board's black background, and a layout that fits a phone:
// the tables scroll sideways in their own box, descriptions wrap. The areas' table comes
// last in the file (its counts are known at the end) and first on the screen.
constexpr std::string_view kStyle =
    "body{margin:0;padding:0 .5em;background:#000;color:#aaa;font:15px/1.35 "
    "'DejaVu Sans Mono',Consolas,monospace;display:flex;flex-direction:column}"
    "header{order:-2}nav{order:-1}a{color:#5ff}h1{color:#fff;font-size:1.4em}"
    "h2{color:#ff5;font-size:1.15em;margin:1.2em 0 .4em}"
    ".scroll{overflow-x:auto;max-width:100%}table{border-collapse:collapse}"
    "th,td{padding:.1em .5em;vertical-align:top;text-align:left}th{color:#fff;"
    "border-bottom:1px solid #555;cursor:pointer}td.n{text-align:right;white-space:nowrap}"
    "td.name,td.date,td.status{white-space:nowrap}td.desc{white-space:pre-wrap;min-width:18em}"
    "td.desc div{margin:0}td.status{color:#f55}tfoot td{border-top:1px solid #555}"
    "pre{white-space:pre;overflow-x:auto;margin:.5em 0}#filter{margin:.5em 0;font:inherit}"
    ".f0{color:#000}.f1{color:#00a}.f2{color:#0a0}.f3{color:#0aa}.f4{color:#a00}"
    ".f5{color:#a0a}.f6{color:#a50}.f7{color:#aaa}.f8{color:#555}.f9{color:#55f}"
    ".f10{color:#5f5}.f11{color:#5ff}.f12{color:#f55}.f13{color:#f5f}.f14{color:#ff5}"
    ".f15{color:#fff}.b1{background:#00a}.b2{background:#0a0}.b3{background:#0aa}"
    ".b4{background:#a00}.b5{background:#a0a}.b6{background:#a50}.b7{background:#aaa}"
    ".b8{background:#555}.b9{background:#55f}.b10{background:#5f5}.b11{background:#5ff}"
    ".b12{background:#f55}.b13{background:#f5f}.b14{background:#ff5}.b15{background:#fff}";

// A filter box over every file row, and sorting by a column's header; the page reads whole
// without it.
constexpr std::string_view kScript =
    "(function(){var m=document.querySelector('main');var f=document.createElement('input');"
    "f.type='search';f.id='filter';f.placeholder='Filter files';f.setAttribute('aria-label',"
    "'Filter files');m.parentNode.insertBefore(f,m);f.addEventListener('input',function(){"
    "var q=f.value.toLowerCase();document.querySelectorAll('table.files tbody tr').forEach("
    "function(r){r.hidden=q!==''&&r.textContent.toLowerCase().indexOf(q)<0;});});"
    "function key(c){var s=c.getAttribute('data-sort');return s===null?c.textContent."
    "toLowerCase():s;}"
    "document.querySelectorAll('table.files thead th').forEach(function(h){h.addEventListener("
    "'click',function(){var t=h.closest('table').tBodies[0],i=h.cellIndex,up=h.getAttribute("
    "'aria-sort')!=='ascending',num=h.hasAttribute('data-num');var r=Array.prototype.slice."
    "call(t.rows);r.sort(function(a,b){var x=key(a.cells[i]),y=key(b.cells[i]);var d=num?"
    "Number(x)-Number(y):(x<y?-1:x>y?1:0);return up?d:-d;});r.forEach(function(e){t."
    "appendChild(e);});h.closest('tr').querySelectorAll('th').forEach(function(o){o."
    "removeAttribute('aria-sort');});h.setAttribute('aria-sort',up?'ascending':'descending');"
    "});});})();";

void AppendNumber(std::string& out, std::int64_t n) {
  out.append(std::to_string(n));
}

void AppendTime(std::string& out, const ListingDate& date) {
  out.append("<time datetime=\"");
  AppendIsoDate(out, date);
  out.append("\">");
  AppendIsoDate(out, date);
  out.append("</time>");
}

void AppendPre(std::string& out, std::string_view cls, std::span<const std::string_view> lines,
               ColorDialect codes) {
  if (lines.empty()) return;
  out.append("<pre class=\"").append(cls).append("\">");
  for (std::string_view line : lines) {
    AppendHtmlColoured(out, line, codes);
    out.push_back('\n');
  }
  out.append("</pre>\n");
}

void AppendCount(std::string& out, const ListingTotals& totals) {
  AppendNumber(out, totals.files);
  out.append(" file(s), ");
  AppendNumber(out, totals.kilobytes);
  out.append("k");
}

}  // namespace

void HtmlListing::RunStart(const ListingRunStart& run) {
  if (file_.Open() != kDosOk) return;
  codes_ = run.codes;
  std::string& out = file_.Out();
  out.append(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"tovran\">\n<title>");
  // A board that gives no name has its page called after what it shows.
  if (run.boardName.empty()) {
    out.append("File areas");
  } else {
    AppendHtmlText(out, run.boardName);
    out.append(": files");
  }
  out.append("</title>\n<style>").append(kStyle).append("</style>\n</head>\n<body>\n");
  out.append("<header>\n<h1>");
  AppendHtmlText(out, run.boardName.empty() ? std::string_view("File areas") : run.boardName);
  out.append("</h1>\n<p class=\"made\">Made <time datetime=\"");
  AppendIsoDate(out, run.made);
  out.push_back('T');
  AppendIsoTime(out, run.madeAt);
  out.append("\">");
  AppendIsoDate(out, run.made);
  out.push_back(' ');
  AppendIsoTime(out, run.madeAt);
  out.append("</time>; files ");
  if (run.dateAsked) {
    out.append("since ");
    AppendTime(out, *run.dateAsked);
  } else {
    out.append("of all dates");
  }
  out.append(".</p>\n");
  AppendPre(out, "board-header", run.header, run.codes);
  out.append("</header>\n<main>\n");
  file_.Flush();
}

void HtmlListing::AreaStart(const ListingAreaStart& area) {
  if (file_.Error() != kDosOk) return;
  areaOrder_ = area.order;
  areaTitle_.clear();
  AppendHtmlColoured(areaTitle_, area.title, codes_);
  std::string& out = file_.Out();
  out.append("<section class=\"area\" id=\"area-");
  AppendNumber(out, area.order);
  out.append("\" data-code=\"");
  AppendHtmlText(out, area.code);
  out.append("\">\n<h2>")
      .append(areaTitle_)
      .append(
          "</h2>\n<div class=\"scroll\"><table class=\"files\">\n<thead><tr><th scope=\"col\">Name"
          "</th><th scope=\"col\" data-num>Downloads</th><th scope=\"col\" data-num>Size</th>"
          "<th scope=\"col\">Uploaded</th><th scope=\"col\">Status</th>"
          "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n");
  file_.Flush();
}

void HtmlListing::File(const ListingFile& file) {
  if (file_.Error() != kDosOk) return;
  std::string& out = file_.Out();
  out.append("<tr><td class=\"name\">");
  AppendHtmlText(out, file.name);
  out.append("</td><td class=\"n dl\">");
  AppendNumber(out, file.downloads);
  out.append("</td><td class=\"n size\" data-sort=\"");
  if (file.sizeBytes) {
    out.append(std::to_string(*file.sizeBytes));
    out.append("\" title=\"");
    out.append(std::to_string(*file.sizeBytes));
    out.append(" bytes\">");
  } else {
    AppendNumber(out, file.kilobytes * 1024);
    out.append("\">");
  }
  AppendNumber(out, file.kilobytes);
  out.append("k</td><td class=\"date\">");
  AppendTime(out, file.uploaded);
  out.append("</td><td class=\"status\">");
  out.append(StatusText(file.status));
  out.append("</td><td class=\"desc\">");
  for (std::string_view line : file.description) {
    out.append("<div>");
    AppendHtmlColoured(out, line, file.codes);
    out.append("</div>");
  }
  out.append("</td></tr>\n");
  file_.Flush();
}

void HtmlListing::AreaEnd(const ListingTotals& area) {
  if (file_.Error() != kDosOk) return;
  std::string& out = file_.Out();
  out.append("</tbody>\n<tfoot><tr><td colspan=\"6\">Totals: ");
  AppendCount(out, area);
  out.append("</td></tr></tfoot>\n</table></div>\n</section>\n");
  contents_.append("<tr><td><a href=\"#area-");
  AppendNumber(contents_, areaOrder_);
  contents_.append("\">").append(areaTitle_).append("</a></td><td class=\"n\">");
  AppendNumber(contents_, area.files);
  contents_.append("</td><td class=\"n\">");
  AppendNumber(contents_, area.kilobytes);
  contents_.append("k</td></tr>\n");
  file_.Flush();
}

void HtmlListing::RunEnd(const ListingRunEnd& end) {
  if (file_.Error() != kDosOk) return;
  std::string& out = file_.Out();
  out.append(
      "</main>\n<nav id=\"contents\">\n<h2>File areas</h2>\n<div class=\"scroll\">"
      "<table class=\"areas\">\n<thead><tr><th scope=\"col\">Area</th>"
      "<th scope=\"col\">Files</th><th scope=\"col\">Size</th></tr></thead>\n<tbody>\n");
  out.append(contents_);
  contents_.clear();
  out.append(
      "</tbody>\n</table></div>\n</nav>\n<footer>\n<p class=\"totals\">Total of all areas: ");
  AppendCount(out, end.total);
  out.append("</p>\n");
  AppendPre(out, "board-footer", end.footer, codes_);
  out.append("</footer>\n<script>").append(kScript);
  out.append("</script>\n</body>\n</html>\n");
  file_.Flush();
}

}  // namespace tovran
