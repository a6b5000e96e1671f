// FILES.BBS lists read into files (plain, Maximus, PCBoard forms and continuation lines), and
// the areas found in a folder tree.
#include "boards/filesbbs/files_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/filesbbs_fixture.h"

namespace tovran::filesbbs {
namespace {

TEST(FilesList, TheFormsOfAFileLine) {
  std::vector<ListedFile> files = ParseList(
      "   Header text that begins with a blank\r\n"
      "- a Maximus comment\r\n"
      "PLAIN.ZIP A plain description  \r\n"
      "COUNTED.ARJ  [12] Counted download\r\n"
      "PCB.ZIP      315899  11-22-91  PCBoard 14.5a Demo\r\n"
      "                               | in the VROOM\r\n"
      "                               | overlay\r\n"
      "Y2K.LZH 1536 01/02/2024 Four-digit year\n"
      "NODATE.ZIP 1234 Size alone stays in the text\n"
      "a-very-long-file-name.tar.gz\tTab after the name\n"
      "\tcontinued by a tab\n"
      "  + plus form\n"
      "\n"
      "BARE.TXT\n"
      "LAST.ZIP after the end\x1Anot read\r\n");
  ASSERT_EQ(files.size(), 8u);
  EXPECT_EQ(files[0].name, "PLAIN.ZIP");
  EXPECT_EQ(files[0].description, std::vector<std::string>{"A plain description"});
  EXPECT_FALSE(files[0].size);
  EXPECT_FALSE(files[0].date);
  EXPECT_EQ(files[1].downloads, 12u);
  EXPECT_EQ(files[1].description[0], "Counted download");
  EXPECT_EQ(files[2].size, 315899u);
  ASSERT_TRUE(files[2].date);
  EXPECT_EQ(files[2].date->year, 1991);
  EXPECT_EQ(files[2].date->month, 11);
  EXPECT_EQ(files[2].date->day, 22);
  EXPECT_EQ(files[2].description,
            (std::vector<std::string>{"PCBoard 14.5a Demo", "in the VROOM", "overlay"}));
  EXPECT_EQ(files[3].date->year, 2024);
  EXPECT_EQ(files[3].size, 1536u);
  EXPECT_FALSE(files[4].size);
  EXPECT_EQ(files[4].description[0], "1234 Size alone stays in the text");
  EXPECT_EQ(files[5].name, "a-very-long-file-name.tar.gz");
  EXPECT_EQ(files[5].description,
            (std::vector<std::string>{"Tab after the name", "continued by a tab", "plus form"}));
  EXPECT_EQ(files[6].name, "BARE.TXT");
  EXPECT_EQ(files[6].description, std::vector<std::string>{""});
  EXPECT_EQ(files[7].description[0], "after the end");
}

TEST(FilesList, Dates) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  const Case good[] = {{"11-22-91", 1991, 11, 22},
                       {"01-01-80", 1980, 1, 1},
                       {"12/31/79", 2079, 12, 31},
                       {"02-29-2000", 2000, 2, 29}};
  for (const Case& c : good) {
    std::optional<ListedDate> d = ParseListDate(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->year, c.year) << c.text;
    EXPECT_EQ(d->month, c.month);
    EXPECT_EQ(d->day, c.day);
  }
  for (const char* bad : {"13-01-91", "00-10-91", "11-32-91", "11-22/91", "1-2-91", "11-22-9x"})
    EXPECT_FALSE(ParseListDate(bad)) << bad;
}

TEST(FilesList, AreasInTheByteOrderOfTheirFolders) {
  std::vector<Area> areas = FindAreas(
      {"utils/files.bbs", "Games/FILES.BBS", "Games/old/Files.Bbs", "Games/game.zip",
       "docs/readme.txt", "b/a/FILES.BBS", "b/a/files.bbs", "FILES.BBS", "utils/notfiles.bbs"},
      "root");
  ASSERT_EQ(areas.size(), 5u);
  EXPECT_EQ(areas[0].folder, "");
  EXPECT_EQ(areas[0].title, "root");
  EXPECT_EQ(areas[1].folder, "Games");  // "G" sorts before "b"
  EXPECT_EQ(areas[1].listName, "FILES.BBS");
  EXPECT_EQ(areas[2].folder, "Games/old");
  EXPECT_EQ(areas[2].title, "old");
  EXPECT_EQ(areas[2].listName, "Files.Bbs");
  EXPECT_EQ(areas[3].folder, "b/a");
  EXPECT_EQ(areas[3].listName, "FILES.BBS");  // the first spelling in byte order
  EXPECT_EQ(areas[4].title, "utils");
}

TEST(FilesList, WriterOutputReadBack) {
  std::string root = ::testing::TempDir() + "/files_list_board";
  std::filesystem::remove_all(root);
  testing::WriteListBoard(
      {{"Games", "files.bbs", "DOOM.ZIP 1536 06-01-94 Doom\r\n", {{"DOOM.ZIP", 1536}}},
       {"Empty", "FILES.BBS", "", {}}},
      root);
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.is_regular_file())
      paths.push_back(std::filesystem::relative(e.path(), root).generic_string());
  }
  std::vector<Area> areas = FindAreas(paths, "files_list_board");
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].title, "Empty");
  EXPECT_EQ(areas[1].title, "Games");
  EXPECT_EQ(std::filesystem::file_size(root + "/Games/DOOM.ZIP"), 1536u);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tovran::filesbbs
