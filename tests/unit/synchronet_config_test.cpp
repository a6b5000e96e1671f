// file.ini's libraries and directories, main.ini's data folder and the paths of the data
// files, from hand-written configuration and the board writer's.
#include <gtest/gtest.h>

#include "board/synchronet_fixture.h"
#include "boards/synchronet/file_ini.h"

namespace tovran::synchronet {
namespace {

// The lines mix what the reader must cope with: keys before any section, a comment, tabs, blanks
// around "=", empty values, a library named in another case, a directory of a library that does
// not exist and a backslash in a path.
constexpr std::string_view kFileIni =
    "min_dspace=1G\r\n"
    "; a comment\r\n"
    "[lib:Main]\r\n"
    "\tdescription=Main File Library\r\n"
    "\tars=\r\n"
    "\tcode_prefix=MAIN_\r\n"
    "[lib:Elite]\r\n"
    "\tars=LEVEL 50\r\n"
    "[dir_defaults:Main]\r\n"
    "\tdata_dir=\r\n"
    "[dir:Main:Games]\r\n"
    "\tdescription=Games and more\r\n"
    "\tname=Games\r\n"
    "\tars = FLAG1A \r\n"
    "[dir:Nowhere:LOST]\r\n"
    "\tname=Lost\r\n"
    "[dir:ELITE:Warez]\r\n"
    "\tdata_dir=/srv/elite\r\n"
    "\tpath=warez/\r\n"
    "[dir:Main:BBS]\r\n"
    "\tname=BBS Related\r\n"
    "\tdata_dir=../alt\\dirs\r\n";

TEST(FileConfig, LibrariesAndDirectoriesInTheirOrder) {
  FileConfig c = ReadFileConfig(kFileIni);
  ASSERT_EQ(c.libraries.size(), 2u);
  EXPECT_EQ(c.libraries[0].name, "Main");
  EXPECT_EQ(c.libraries[0].description, "Main File Library");
  EXPECT_EQ(c.libraries[0].codePrefix, "MAIN_");
  EXPECT_EQ(c.libraries[1].description, "Elite");  // no description: the name
  EXPECT_EQ(c.libraries[1].ars, "LEVEL 50");

  ASSERT_EQ(c.directories.size(), 3u);  // the one of an unknown library is left out
  const FileDirectory& games = c.directories[0];
  EXPECT_EQ(games.library, 0u);
  // The code is the library's prefix plus the section's last part, in lower case: "MAIN_" and
  // "Games" give "main_games". Elite has no prefix, so its directory is just "warez". codeSuffix
  // keeps the case as written.
  EXPECT_EQ(games.code, "main_games");
  EXPECT_EQ(games.codeSuffix, "Games");
  EXPECT_EQ(games.name, "Games");
  EXPECT_EQ(games.description, "Games and more");
  EXPECT_EQ(games.ars, "FLAG1A");
  const FileDirectory& warez = c.directories[1];
  EXPECT_EQ(warez.library, 1u);  // library names compared without case
  EXPECT_EQ(warez.code, "warez");
  // The section gives neither name nor description, so both fall back to the code's suffix, in its
  // own case.
  EXPECT_EQ(warez.name, "Warez");
  EXPECT_EQ(warez.description, "Warez");
  EXPECT_EQ(warez.path, "warez/");
  EXPECT_EQ(c.directories[2].code, "main_bbs");

  // Without a data_dir of its own a directory uses main.ini's folder plus "dirs/". A relative
  // folder is put after the control folder and its ".." is left unresolved.
  EXPECT_EQ(DirectoryDataFolder(games, "/sbbs/ctrl", "../data/"), "/sbbs/ctrl/../data/dirs/");
  EXPECT_EQ(DirectoryDataFolder(warez, "/sbbs/ctrl/", "../data/"), "/srv/elite/");
  // A directory's own data_dir replaces main.ini's folder and gets no further "dirs/". It is
  // relative to the control folder even when main.ini's folder is absolute, and its backslash
  // becomes a slash.
  EXPECT_EQ(DirectoryDataFolder(c.directories[2], "/sbbs/ctrl", "/var/sbbs/"),
            "/sbbs/ctrl/../alt/dirs/");
  EXPECT_EQ(DirectoryDataFolder(games, "/sbbs/ctrl", "/var/sbbs"), "/var/sbbs/dirs/");
}

// The key counts in [dir] alone: the one under [node] is passed over, and "../data/" stands in
// when [dir] lacks it or the text is empty.
TEST(FileConfig, DataFolderOfMainIni) {
  EXPECT_EQ(DataFolder("[dir]\n\tdata = /var/sbbs/data/\n"), "/var/sbbs/data/");
  EXPECT_EQ(DataFolder("[node]\ndata=wrong\n[dir]\nexec=../exec/\n"), "../data/");
  EXPECT_EQ(DataFolder(""), "../data/");
}

// The BBS's name stands among main.ini's first keys, before any section ([dir] has its own).
TEST(FileConfig, SystemNameOfMainIni) {
  EXPECT_EQ(SystemName("name = Vertrauen\nqwk_id = VERT\n[dir]\ndata = ../data/\n"), "Vertrauen");
  EXPECT_EQ(SystemName("[dir]\nname = not the BBS\n"), "");
  EXPECT_EQ(SystemName(""), "");
}

// An empty prefix leaves the code as "uploads", while "EL_" and "Tools" give "el_tools". The rules
// of a library and its directory stay separate, LEVEL 50 and LEVEL 60, and are not merged on
// reading.
TEST(FileConfig, WriterOutputReadBack) {
  testing::SyncBoard board;
  board.libs = {{"Main", "Main Files", "", ""}, {"Elite", "Elite Files", "EL_", "LEVEL 50"}};
  board.dirs = {{"Main", "UPLOADS", "Uploads", "Blind uploads", ""},
                {"Elite", "Tools", "Tools", "Elite tools", "LEVEL 60"}};
  FileConfig c = ReadFileConfig(testing::SyncFileIni(board));
  ASSERT_EQ(c.directories.size(), 2u);
  EXPECT_EQ(c.directories[0].code, "uploads");
  EXPECT_EQ(c.directories[1].code, "el_tools");
  EXPECT_EQ(c.directories[1].ars, "LEVEL 60");
  EXPECT_EQ(c.libraries[1].ars, "LEVEL 50");
}

}  // namespace
}  // namespace tovran::synchronet
