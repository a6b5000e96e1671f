// The listing's JSON document of a small board, byte for byte, and the web page's pieces that
// carry its files.
#include <gtest/gtest.h>

#include <string>

#include "listing/html_listing.h"
#include "listing/json_listing.h"
#include "support/memory_files.h"
#include "support/web_board.h"

namespace tovran {
namespace {

using testing::MemoryFiles;

TEST(JsonListing, SmallBoardByteForByte) {
  MemoryFiles files;
  files.Put("WWW\\KEEP.TXT", "x");
  JsonListing writer(files, "WWW\\FILES.JSN");
  testing::TellSmallBoard(writer);
  ASSERT_EQ(writer.Finish(), kDosOk);
  const std::string want =
      "{\"format\":\"tovran-listing\",\"version\":1,\n"
      "\"board\":\"The <Tovran> & \\\"Co\\\"\",\n"
      "\"made\":\"2024-06-01T03:15:09\",\n"
      "\"dateAsked\":\"1994-06-15\",\n"
      "\"codes\":\"renegade\",\n"
      "\"header\":{\"plain\":[\"Welcome to \xE2\x95\x90\xE2\x95\x90 Tovran\",\"\"],"
      "\"stored\":[\"|14Welcome|07 to \xE2\x95\x90\xE2\x95\x90 Tovran\",\"\"]},\n"
      "\"areas\":[\n"
      "{\"order\":1,\"code\":\"GAMES\",\"title\":\"Games & Fun\",\"titleStored\":\"|12Games |09& "
      "Fun\",\n"
      "\"files\":[\n"
      "{\"name\":\"DOOM.ZIP\",\"bytes\":262144,\"kilobytes\":256,\"downloads\":42,"
      "\"uploaded\":\"1994-06-15\",\"plain\":[\"Doom shareware\",\"Episode one\",\"Rip and "
      "tear\"],\"stored\":[\"|10Doom|07 shareware\",\"Episode one\",\"|17|14Rip and tear\"]},\n"
      "{\"name\":\"EVIL.TXT\",\"bytes\":384,\"kilobytes\":0,\"downloads\":-100,"
      // Its description holds no codes: "stored" is left out.
      "\"uploaded\":\"2001-12-31\",\"status\":\"OFFLINE\",\"plain\":[\"<script>document.title="
      "'owned'</script></table><img src=x onerror=\\\"alert(1)\\\">&amp; "
      "\xC3\xA9\xE2\x96\x91\"]}],\n"
      "\"fileCount\":2,\"kilobytes\":256},\n"
      "{\"order\":2,\"code\":\"empty\",\"title\":\"Empty area\",\n"
      "\"files\":[],\n"
      "\"fileCount\":0,\"kilobytes\":0}],\n"
      "\"totals\":{\"files\":2,\"kilobytes\":256},\n"
      "\"footer\":{\"plain\":[\"Bye & <b>thanks</b>\"],\"stored\":[\"^1Bye & <b>thanks</b>\"]}}\n";
  const std::string* got = files.Get("WWW\\FILES.JSN");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(*got, want);
  // Nothing is left beside it.
  EXPECT_EQ(files.files.size(), 2u);
}

TEST(HtmlListing, RowsCarryTheFilesEscapedAndColoured) {
  MemoryFiles files;
  files.Put("WWW\\KEEP.TXT", "x");
  HtmlListing writer(files, "WWW\\FILES.HTM");
  testing::TellSmallBoard(writer);
  ASSERT_EQ(writer.Finish(), kDosOk);
  const std::string* page = files.Get("WWW\\FILES.HTM");
  ASSERT_NE(page, nullptr);
  const std::string pieces[] = {
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n",
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
      "<title>The &lt;Tovran&gt; &amp; &quot;Co&quot;: files</title>",
      "<h1>The &lt;Tovran&gt; &amp; &quot;Co&quot;</h1>",
      "Made <time datetime=\"2024-06-01T03:15:09\">2024-06-01 03:15:09</time>; files since "
      "<time datetime=\"1994-06-15\">1994-06-15</time>.",
      "<pre class=\"board-header\"><span class=f14>Welcome</span><span class=f7> to "
      "\xE2\x95\x90\xE2\x95\x90 Tovran</span>\n\n</pre>",
      "<section class=\"area\" id=\"area-1\" data-code=\"GAMES\">\n<h2><span class=f12>Games "
      "</span><span class=f9>&amp; Fun</span></h2>",
      // A file's row leaves out the end tags of its cells, its description's lines are
      // parted by line breaks.
      "<tr><td>DOOM.ZIP<td>42<td>256k<td>1994-06-15<td><td><span class=f10>Doom</span><span "
      "class=f7> shareware</span><br>Episode one<br><span class=\"f14 b1\">Rip and "
      "tear</span></tr>\n",
      "<tr><td>EVIL.TXT<td>-100<td>0k<td>2001-12-31<td>OFFLINE<td>&lt;script&gt;document."
      "title=&#39;owned&#39;&lt;/script&gt;&lt;/table&gt;&lt;img src=x onerror=&quot;alert(1)&quot;"
      "&gt;&amp;amp; \xC3\xA9\xE2\x96\x91</tr>\n",
      "<tfoot><tr><td colspan=\"6\">Totals: 2 file(s), 256k</tr></tfoot>",
      "<tr><td><a href=\"#area-2\">Empty area</a><td>0<td>0k</tr>",
      "<p class=\"totals\">Total of all areas: 2 file(s), 256k</p>\n<pre "
      "class=\"board-footer\"><span class=f15>Bye &amp; &lt;b&gt;thanks&lt;/b&gt;</span>\n"
      "</pre>\n</footer>\n<script>",
      "</script>\n</body>\n</html>\n",
  };
  for (const std::string& piece : pieces) {
    EXPECT_NE(page->find(piece), std::string::npos) << piece;
  }
  // One script only: the page's own.
  EXPECT_EQ(page->find("<script"), page->rfind("<script"));
}

// A board of many areas has its table of areas spooled beside the page, not kept in memory:
// every area is there, in order, and the spool is gone afterwards.
TEST(HtmlListing, ManyAreasSpoolTheirTableAndLoseNone) {
  MemoryFiles files;
  files.Put("WWW\\KEEP.TXT", "x");
  HtmlListing writer(files, "WWW\\FILES.HTM");
  ListingRunStart run;
  writer.RunStart(run);
  constexpr int kAreas = 8000;  // rows of some 85 bytes: more than the memory kept
  const std::string title(40, 'T');
  for (int a = 1; a <= kAreas; ++a) {
    const std::string code = "A" + std::to_string(a);
    writer.AreaStart({code, title, a});
    writer.AreaEnd({a, 2 * a});
  }
  writer.RunEnd({{0, 0}, {}});
  ASSERT_EQ(writer.Finish(), kDosOk);
  const std::string* page = files.Get("WWW\\FILES.HTM");
  ASSERT_NE(page, nullptr);
  const std::size_t nav = page->find("<nav id=\"contents\">");
  ASSERT_NE(nav, std::string::npos);
  std::size_t at = nav;
  for (int a = 1; a <= kAreas; ++a) {
    const std::string row = "<tr><td><a href=\"#area-" + std::to_string(a) + "\">" + title +
                            "</a><td>" + std::to_string(a) + "<td>" + std::to_string(2 * a) +
                            "k</tr>\n";
    at = page->find(row, at);
    ASSERT_NE(at, std::string::npos) << row;
  }
  EXPECT_NE(page->find("</tbody>\n</table></div>\n</nav>", at), std::string::npos);
  EXPECT_EQ(files.files.size(), 2u);
}

}  // namespace
}  // namespace tovran
