// The listing's web page in a real browser (headless Chromium, loaded from disk) and its JSON
// document checked against the schema the package ships, then read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/fixture_text.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using testing::CapturedRun;
using testing::ParseFixtureText;
using testing::ReadFileBytes;
using testing::RunCaptured;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteFixtureSet;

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
  // A description's lines, parted by its line breaks.
  function descriptionLines(cell) {
    var got = [''];
    cell.childNodes.forEach(function (n) {
      if (n.nodeName === 'BR') got.push(''); else got[got.length - 1] += n.textContent;
    });
    return got.join('/');
  }
  lines.push('title=' + d.title);
  lines.push('scripts=' + d.querySelectorAll('script').length);
  lines.push('imgs=' + d.querySelectorAll('img').length);
  lines.push('filter=' + (d.getElementById('filter') ? 1 : 0));
  lines.push('areas=' + d.querySelectorAll('section.area').length);
  d.querySelectorAll('table.files tbody tr').forEach(function (r) {
    var c = r.cells;
    lines.push('file=' + [text(c[0]), text(c[1]), text(c[2]), text(c[3]), text(c[4]),
      descriptionLines(c[5])].join('|'));
  });
  d.querySelectorAll('pre span, h2 span, table.files td:nth-child(6) span').forEach(function (s) {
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

// A small Renegade board: two areas, colour codes in titles, descriptions, the header and
// the footer, extended lines, a file that is offline, one too old for the date asked, and a
// hostile description (markup, an entity, quotes, 8-bit bytes: 0x82 e acute, 0xB0 light shade).
constexpr std::string_view kBoard =
    "[system]\ndataDirectory = RG\\DATA\\\n[user]\nuserName = JOHN SMITH\n"
    "[area]\nname = |12Games |09& Fun\nfileName = GAMES\n"
    "[file]\nfileName = DOOM.ZIP\ndescription = |10Doom|07 shareware\ncts = 42\nblocks = 2048\n"
    "date = 06/15/94\nextendedIndex = 0\n"
    "[file]\nfileName = OLD.ZIP\ndescription = Too old\nblocks = 8\ndate = 06/14/94\n"
    "[file]\nfileName = EVIL.TXT\n"
    "description = <script>document.title='owned'</script></table>&amp; \"q\" \x82\xB0\n"
    "blocks = 3\ndate = 12/31/01\nstatus = 2\n"
    "[area]\nname = Empty area\nfileName = EMPTY\n"
    "[extended]\nline1 = Episode one\nline2 = |17|14Rip and tear\n"
    "[drop]\nportLine = COM0\nfirstName = John\nlastName = Smith\n"
    "[config]\nbbsPath = RG\\\n"
    "[sysop]\nbbsPath = RG\\\nheaderPath = HEAD.TXT\nfooterPath = FOOT.TXT\n";

class WebPageTest : public ::testing::Test {
 protected:
  // The board written and the SysOp's run made with both forms: its exit code.
  int RunSysOp(std::vector<std::string> extra = {}) {
    WriteFixtureSet(ParseFixtureText(kBoard), dir.path());
    WriteFileBytes(dir / "HEAD.TXT", "|14Welcome|07 to \xCD\xCD Tovran\r\n");
    WriteFileBytes(dir / "FOOT.TXT", "^1Bye & <b>thanks</b>\r\n");
    std::vector<std::string> args = {"/S",        "-06/15/94", "--html",
                                     "page.html", "--json",    "files.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    last = RunCaptured(TOVRAN_BINARY, args, dir.path(), {{"TOVRAN_COM1", ""}});
    return last.exitCode;
  }
  TempDir dir;
  CapturedRun last;
};

TEST_F(WebPageTest, TheBrowserShowsEveryFileColouredAndRunsNothingFromTheBoard) {
  const std::string chromium = OnPath("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  ASSERT_EQ(RunSysOp(), 0) << last.err;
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
      "title=RG: files\n"
      "scripts=1\n"
      "imgs=0\n"
      "filter=1\n"
      "areas=2\n"
      "file=DOOM.ZIP|42|256k|1994-06-15||Doom shareware/Episode one/Rip and tear\n"
      "file=EVIL.TXT|0|0k|2001-12-31|OFFLINE|" +
      std::string(
          "<script>document.title='owned'</script></table>&amp; \"q\" \xC3\xA9\xE2\x96\x91\n") +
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

// The file lines of the text listing as name and size, one a line: "NAME SIZE".
std::string TextListingFiles(const std::string& listing) {
  std::string out;
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find("\r\n", at);
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(at, end - at);
    at = end + 2;
    // A file line: the name (it has a "."), a blank, then 12 columns of count and size or
    // a status word.
    const std::size_t blank = line.find(' ');
    if (line.empty() || line[0] == ' ' || blank == std::string::npos || line.find('.') > blank ||
        line.size() < blank + 13)
      continue;
    const std::string middle = line.substr(blank + 1, 12);
    const std::size_t k = middle.find('k');
    std::string size = "-";
    if (k != std::string::npos) {
      const std::size_t from = middle.rfind(' ', k) + 1;
      size = middle.substr(from, k - from);
    }
    out += line.substr(0, blank) + " " + size + "\n";
  }
  return out;
}

// Checks the document against the schema, then prints each file as area, name, bytes,
// kilobytes, upload date and plain description, one per line.
constexpr std::string_view kReadBack = R"(
import json, sys, jsonschema
schema = json.load(open(sys.argv[1], encoding='utf-8'))
doc = json.load(open(sys.argv[2], encoding='utf-8'))
jsonschema.validate(doc, schema, cls=jsonschema.Draft202012Validator)
print('board', doc['board'])
for a in doc['areas']:
    print('area', a['order'], a['code'], a['title'], a['fileCount'], a['kilobytes'])
    for f in a['files']:
        print('file', f['name'], f['bytes'], f['kilobytes'], f['uploaded'], f.get('status'),
              ' / '.join(f['plain']))
print('totals', doc['totals']['files'], doc['totals']['kilobytes'], doc['dateAsked'])
print('footer', doc['footer']['plain'])
)";

bool HaveJsonSchema() {
  const std::string python = OnPath("python3");
  return !python.empty() && RunCaptured(python, {"-c", "import jsonschema"}).exitCode == 0;
}

TEST_F(WebPageTest, TheJsonFitsItsSchemaAndReadsBackAsTheTextListing) {
  if (!HaveJsonSchema()) GTEST_SKIP() << "python3-jsonschema is not installed";
  ASSERT_EQ(RunSysOp(), 0) << last.err;
  const std::string schema = std::string(TOVRAN_SOURCE_DIR) + "/doc/tovran-listing.schema.json";
  CapturedRun run =
      RunCaptured(OnPath("python3"), {"-c", std::string(kReadBack), schema, dir / "files.json"},
                  dir.path(), {{"PYTHONIOENCODING", "utf-8"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "board RG\n"
            "area 1 GAMES Games & Fun 2 256\n"
            "file DOOM.ZIP 262144 256 1994-06-15 None Doom shareware / Episode one / Rip and "
            "tear\n"
            "file EVIL.TXT 384 0 2001-12-31 OFFLINE <script>document.title='owned'</script>"
            "</table>&amp; \"q\" \xC3\xA9\xE2\x96\x91\n"
            "area 2 EMPTY Empty area 0 0\n"
            "totals 2 256 1994-06-15\n"
            "footer ['Bye & <b>thanks</b>']\n");
  // The same files and sizes as the text listing of the run; the offline file shows its word.
  EXPECT_EQ(TextListingFiles(ReadFileBytes(dir / "NEWFILES.TXT")),
            "DOOM.ZIP 256\n"
            "EVIL.TXT -\n");
}

// The schema refuses what the writer must never write, so the check above can fail.
TEST_F(WebPageTest, TheSchemaRefusesAFileWithoutItsDate) {
  if (!HaveJsonSchema()) GTEST_SKIP() << "python3-jsonschema is not installed";
  ASSERT_EQ(RunSysOp(), 0) << last.err;
  std::string text = ReadFileBytes(dir / "files.json");
  const std::string date = "\"uploaded\":\"1994-06-15\",";
  ASSERT_NE(text.find(date), std::string::npos);
  text.erase(text.find(date), date.size());
  WriteFileBytes(dir / "broken.json", text);
  const std::string schema = std::string(TOVRAN_SOURCE_DIR) + "/doc/tovran-listing.schema.json";
  CapturedRun run =
      RunCaptured(OnPath("python3"), {"-c", std::string(kReadBack), schema, dir / "broken.json"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("'uploaded' is a required property"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tovran
