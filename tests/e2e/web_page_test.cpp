// The listing's web page in a real browser (headless Chromium, loaded from disk) and its JSON
// document checked against the schema the package ships, then read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "listing/html_listing.h"
#include "listing/json_listing.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"
#include "support/web_board.h"

namespace tovran {
namespace {

using testing::CapturedRun;
using testing::RunCaptured;
using testing::TempDir;
using testing::WriteFileBytes;

// The program's full path on the search path, empty when it is not there.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    std::string candidate = rest.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A page of the test's own beside the listing's: it loads the listing in a frame and writes
// what the browser made of it, computed colours included, into its own DOM.
constexpr std::string_view kProbe = R"(<!DOCTYPE html><html><body><pre id="out">waiting</pre>
<iframe id="f" src="page.html"></iframe>
<script>
document.getElementById('f').addEventListener('load', function () {
  var d = this.contentDocument, w = this.contentWindow, lines = [];
  function text(e) { return e.textContent; }
  lines.push('title=' + d.title);
  lines.push('scripts=' + d.querySelectorAll('script').length);
  lines.push('imgs=' + d.querySelectorAll('img').length);
  lines.push('filter=' + (d.getElementById('filter') ? 1 : 0));
  lines.push('areas=' + d.querySelectorAll('section.area').length);
  d.querySelectorAll('table.files tbody tr').forEach(function (r) {
    var c = r.cells;
    lines.push('file=' + [text(c[0]), text(c[1]), text(c[2]), c[2].getAttribute('data-sort'),
      text(c[3]), text(c[4]), Array.prototype.map.call(c[5].children, text).join('/')].join('|'));
  });
  d.querySelectorAll('pre span, h2 span, td.desc span').forEach(function (s) {
    var st = w.getComputedStyle(s);
    lines.push('colour=' + text(s) + '|' + st.color + '|' + st.backgroundColor);
  });
  d.querySelectorAll('nav tbody tr').forEach(function (r) {
    lines.push('toc=' + text(r.cells[0]) + '|' + r.querySelector('a').getAttribute('href') + '|' +
      text(r.cells[1]) + '|' + text(r.cells[2]));
  });
  lines.push('total=' + text(d.querySelector('p.totals')));
  document.getElementById('out').textContent = lines.join('\n');
});
</script></body></html>
)";

std::string Unescaped(std::string text) {
  const std::pair<std::string_view, std::string_view> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [entity, ch] : entities) {
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += ch.size())
      text.replace(at, entity.size(), ch);
  }
  return text;
}

class WebPageTest : public ::testing::Test {
 protected:
  WebPageTest() : paths(dir.path()), files(paths) {}
  TempDir dir;
  HostDosPaths paths;
  HostFiles files;
};

TEST_F(WebPageTest, TheBrowserShowsEveryFileColouredAndRunsNothingFromTheBoard) {
  const std::string chromium = OnPath("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  HtmlListing page(files, "page.html");
  testing::TellSmallBoard(page);
  ASSERT_EQ(page.Finish(), kDosOk);
  WriteFileBytes(dir / "probe.html", std::string(kProbe));

  std::vector<std::string> args = {"--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + (dir / "profile"),
                                   "--allow-file-access-from-files",
                                   "--virtual-time-budget=10000",
                                   "--dump-dom"};
  if (::geteuid() == 0) args.insert(args.begin(), "--no-sandbox");
  args.push_back("file://" + (dir / "probe.html"));
  CapturedRun run = RunCaptured(chromium, args, dir.path(), {}, 90'000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::size_t from = run.out.find("<pre id=\"out\">");
  const std::size_t to = run.out.find("</pre>", from);
  ASSERT_NE(from, std::string::npos) << run.out;
  const std::string seen = Unescaped(run.out.substr(from + 14, to - from - 14));

  const std::string yellow = "rgb(255, 255, 85)", grey = "rgb(170, 170, 170)";
  const std::string none = "rgba(0, 0, 0, 0)";
  const std::string want =
      "title=The <Tovran> & \"Co\": files\n"
      "scripts=1\n"
      "imgs=0\n"
      "filter=1\n"
      "areas=2\n"
      "file=DOOM.ZIP|42|256k|262144|1994-06-15||Doom shareware/Episode one/Rip and tear\n"
      "file=EVIL.TXT|-100|0k|384|2001-12-31|OFFLINE|" +
      std::string(
          "<script>document.title='owned'</script></table><img src=x "
          "onerror=\"alert(1)\">&amp; \xC3\xA9\xE2\x96\x91\n") +
      "colour=Welcome|" + yellow + "|" + none + "\n" +
      "colour= to \xE2\x95\x90\xE2\x95\x90 Tovran|" + grey + "|" + none + "\n" +
      "colour=Games |rgb(255, 85, 85)|" + none + "\n" + "colour=& Fun|rgb(85, 85, 255)|" + none +
      "\n" + "colour=Doom|rgb(85, 255, 85)|" + none + "\n" + "colour= shareware|" + grey + "|" +
      none + "\n" + "colour=Rip and tear|" + yellow + "|rgb(0, 0, 170)\n" +
      "colour=Bye & <b>thanks</b>|rgb(255, 255, 255)|" + none + "\n" +
      "toc=Games & Fun|#area-1|2|256k\n"
      "toc=Empty area|#area-2|0|0k\n"
      "total=Total of all areas: 2 file(s), 256k";
  EXPECT_EQ(seen, want);
}

// Checks the document against the schema, then prints each file as area, name, bytes,
// kilobytes, upload date and plain description, one per line.
constexpr std::string_view kReadBack = R"(
import json, sys, jsonschema
schema = json.load(open(sys.argv[1], encoding='utf-8'))
doc = json.load(open(sys.argv[2], encoding='utf-8'))
jsonschema.validate(doc, schema, cls=jsonschema.Draft202012Validator)
for a in doc['areas']:
    print('area', a['order'], a['code'], a['title'], a['fileCount'], a['kilobytes'])
    for f in a['files']:
        print('file', f['name'], f['sizeBytes'], f['kilobytes'], f['uploaded'], f['status'],
              ' / '.join(f['description']['plain']))
print('totals', doc['totals']['files'], doc['totals']['kilobytes'], doc['dateAsked'])
)";

TEST_F(WebPageTest, TheJsonFitsItsSchemaAndReadsBack) {
  const std::string python = OnPath("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  CapturedRun probe = RunCaptured(python, {"-c", "import jsonschema"});
  if (probe.exitCode != 0) GTEST_SKIP() << "python3-jsonschema is not installed";
  JsonListing doc(files, "files.json");
  testing::TellSmallBoard(doc);
  ASSERT_EQ(doc.Finish(), kDosOk);
  const std::string schema = std::string(TOVRAN_SOURCE_DIR) + "/doc/tovran-listing.schema.json";
  CapturedRun run = RunCaptured(python, {"-c", std::string(kReadBack), schema, dir / "files.json"},
                                dir.path(), {{"PYTHONIOENCODING", "utf-8"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "area 1 GAMES Games & Fun 2 256\n"
            "file DOOM.ZIP 262144 256 1994-06-15 None Doom shareware / Episode one / Rip and "
            "tear\n"
            "file EVIL.TXT 384 0 2001-12-31 OFFLINE <script>document.title='owned'</script>"
            "</table><img src=x onerror=\"alert(1)\">&amp; \xC3\xA9\xE2\x96\x91\n"
            "area 2 empty Empty area 0 0\n"
            "totals 2 256 1994-06-15\n");
}

// The schema refuses what the writer must never write, so the check above can fail.
TEST_F(WebPageTest, TheSchemaRefusesAFileWithoutItsDate) {
  const std::string python = OnPath("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  CapturedRun probe = RunCaptured(python, {"-c", "import jsonschema"});
  if (probe.exitCode != 0) GTEST_SKIP() << "python3-jsonschema is not installed";
  JsonListing doc(files, "files.json");
  testing::TellSmallBoard(doc);
  ASSERT_EQ(doc.Finish(), kDosOk);
  std::string text = testing::ReadFileBytes(dir / "files.json");
  const std::string date = "\"uploaded\":\"1994-06-15\",";
  ASSERT_NE(text.find(date), std::string::npos);
  text.erase(text.find(date), date.size());
  WriteFileBytes(dir / "broken.json", text);
  const std::string schema = std::string(TOVRAN_SOURCE_DIR) + "/doc/tovran-listing.schema.json";
  CapturedRun run =
      RunCaptured(python, {"-c", std::string(kReadBack), schema, dir / "broken.json"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("'uploaded' is a required property"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tovran
