// The web page of the listing, written as the scan goes.
#include "listing/html_listing.h"

#include "listing/web_text.h"

namespace tovran {
namespace {

// The PC's sixteen colours, the board's black background, and a layout that fits a phone:
// the tables scroll sideways in their own box, descriptions wrap. The areas' table comes
// last in the file (its counts are known at the end) and first on the screen. A file's row
// is short (its cells styled by their column, end tags the page may leave out left out):
// the rows are most of the page.
constexpr std::string_view kStyle =
    "body{margin:0;padding:0 .5em;background:#000;color:#aaa;font:15px/1.35 "
    "'DejaVu Sans Mono',Consolas,monospace;display:flex;flex-direction:column}"
    "header{order:-2}nav{order:-1}a{color:#5ff}h1{color:#fff;font-size:1.4em}"
    "h2{color:#ff5;font-size:1.15em;margin:1.2em 0 .4em}"
    ".scroll{overflow-x:auto;max-width:100%}table{border-collapse:collapse}"
    "th,td{padding:.1em .5em;vertical-align:top;text-align:left;white-space:nowrap}th{color:#fff;"
    "border-bottom:1px solid #555;cursor:pointer}.files td:nth-child(2),.files td:nth-child(3),"
    ".areas td+td{text-align:right}.files td:nth-child(5){color:#f55}"
    ".files td:nth-child(6){white-space:pre-wrap;min-width:18em}"
    "tfoot td{border-top:1px solid #555}"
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
    "function key(c,num){return num?parseFloat(c.textContent):c.textContent.toLowerCase();}"
    "document.querySelectorAll('table.files thead th').forEach(function(h){h.addEventListener("
    "'click',function(){var t=h.closest('table').tBodies[0],i=h.cellIndex,up=h.getAttribute("
    "'aria-sort')!=='ascending',num=h.hasAttribute('data-num');var r=Array.prototype.slice."
    "call(t.rows);r.sort(function(a,b){var x=key(a.cells[i],num),y=key(b.cells[i],num);var d=num?"
    "x-y:(x<y?-1:x>y?1:0);return up?d:-d;});r.forEach(function(e){t."
    "appendChild(e);});h.closest('tr').querySelectorAll('th').forEach(function(o){o."
    "removeAttribute('aria-sort');});h.setAttribute('aria-sort',up?'ascending':'descending');"
    "});});})();";

// The rows of the areas' table kept in memory before they go to the spool.
constexpr std::size_t kContentsKept = 64 * 1024;

void AppendTime(WebOut& out, const ListingDate& date) {
  out.Put("<time datetime=\"");
  AppendIsoDate(out, date);
  out.Put("\">");
  AppendIsoDate(out, date);
  out.Put("</time>");
}

void AppendPre(WebOut& out, std::string_view cls, std::span<const std::string_view> lines,
               ColorDialect codes) {
  if (lines.empty()) return;
  out.Put("<pre class=\"");
  out.Put(cls);
  out.Put("\">");
  for (std::string_view line : lines) {
    AppendHtmlColoured(out, line, codes);
    out.Put('\n');
  }
  out.Put("</pre>\n");
}

void AppendCount(WebOut& out, const ListingTotals& totals) {
  AppendNumber(out, totals.files);
  out.Put(" file(s), ");
  AppendNumber(out, totals.kilobytes);
  out.Put('k');
}

}  // namespace

void HtmlListing::RunStart(const ListingRunStart& run) {
  if (file_.Open() != kDosOk) return;
  file_.Out().Reserve(ReplacedFile::kWaitingRoom);
  codes_ = run.codes;
  WebOut& out = file_.Out();
  out.Put(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"tovran\">\n<title>");
  // A board that gives no name has its page called after what it shows.
  if (run.boardName.empty()) {
    out.Put("File areas");
  } else {
    AppendHtmlText(out, run.boardName);
    out.Put(": files");
  }
  out.Put("</title>\n<style>");
  out.Put(kStyle);
  out.Put("</style>\n</head>\n<body>\n<header>\n<h1>");
  AppendHtmlText(out, run.boardName.empty() ? std::string_view("File areas") : run.boardName);
  out.Put("</h1>\n<p class=\"made\">Made <time datetime=\"");
  AppendIsoDate(out, run.made);
  out.Put('T');
  AppendIsoTime(out, run.madeAt);
  out.Put("\">");
  AppendIsoDate(out, run.made);
  out.Put(' ');
  AppendIsoTime(out, run.madeAt);
  out.Put("</time>; files ");
  if (run.dateAsked) {
    out.Put("since ");
    AppendTime(out, *run.dateAsked);
  } else {
    out.Put("of all dates");
  }
  out.Put(".</p>\n");
  AppendPre(out, "board-header", run.header, run.codes);
  out.Put("</header>\n<main>\n");
  file_.Flush();
}

void HtmlListing::AreaStart(const ListingAreaStart& area) {
  if (file_.Error() != kDosOk) return;
  areaOrder_ = area.order;
  areaTitle_.Clear();
  AppendHtmlColoured(areaTitle_, area.title, codes_);
  WebOut& out = file_.Out();
  out.Put("<section class=\"area\" id=\"area-");
  AppendNumber(out, area.order);
  out.Put("\" data-code=\"");
  AppendHtmlText(out, area.code);
  out.Put("\">\n<h2>");
  out.Put(areaTitle_.View());
  out.Put(
      "</h2>\n<div class=\"scroll\"><table class=\"files\">\n<thead><tr><th scope=\"col\">Name"
      "</th><th scope=\"col\" data-num>Downloads</th><th scope=\"col\" data-num>Size</th>"
      "<th scope=\"col\">Uploaded</th><th scope=\"col\">Status</th>"
      "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n");
  file_.Flush();
}

void HtmlListing::File(const ListingFile& file) {
  if (file_.Error() != kDosOk) return;
  WebOut& out = file_.Out();
  out.Put("<tr><td>");
  AppendHtmlText(out, file.name);
  out.Put("<td>");
  AppendNumber(out, file.downloads);
  out.Put("<td>");
  AppendNumber(out, file.kilobytes);
  out.Put("k<td>");
  AppendIsoDate(out, file.uploaded);
  out.Put("<td>");
  out.Put(StatusText(file.status));
  out.Put("<td>");
  // One line break between lines, nothing around each.
  for (std::size_t i = 0; i < file.description.size(); ++i) {
    if (i) out.Put("<br>");
    AppendHtmlColoured(out, file.description[i], file.codes);
  }
  out.Put("</tr>\n");
  file_.Flush();
}

void HtmlListing::AreaEnd(const ListingTotals& area) {
  if (file_.Error() != kDosOk) return;
  WebOut& out = file_.Out();
  out.Put("</tbody>\n<tfoot><tr><td colspan=\"6\">Totals: ");
  AppendCount(out, area);
  out.Put("</tr></tfoot>\n</table></div>\n</section>\n");
  file_.Flush();
  WebOut& row = contents_.Out();
  row.Put("<tr><td><a href=\"#area-");
  AppendNumber(row, areaOrder_);
  row.Put("\">");
  row.Put(areaTitle_.View());
  row.Put("</a><td>");
  AppendNumber(row, area.files);
  row.Put("<td>");
  AppendNumber(row, area.kilobytes);
  row.Put("k</tr>\n");
  // A board of many areas has its table spooled, so the page's memory stays as it is.
  if (row.Size() >= kContentsKept) {
    file_.Fail(contents_.Open());
    contents_.Flush(true);
    file_.Fail(contents_.Error());
  }
}

void HtmlListing::RunEnd(const ListingRunEnd& end) {
  if (file_.Error() != kDosOk) return;
  WebOut& out = file_.Out();
  out.Put(
      "</main>\n<nav id=\"contents\">\n<h2>File areas</h2>\n<div class=\"scroll\">"
      "<table class=\"areas\">\n<thead><tr><th scope=\"col\">Area</th>"
      "<th scope=\"col\">Files</th><th scope=\"col\">Size</th></tr></thead>\n<tbody>\n");
  if (contents_.MoveInto(file_) != kDosOk) return;
  out.Put("</tbody>\n</table></div>\n</nav>\n<footer>\n<p class=\"totals\">Total of all areas: ");
  AppendCount(out, end.total);
  out.Put("</p>\n");
  AppendPre(out, "board-footer", end.footer, codes_);
  out.Put("</footer>\n<script>");
  out.Put(kScript);
  out.Put("</script>\n</body>\n</html>\n");
  file_.Flush();
}

}  // namespace tovran
