// tovran.cfg: the positional layout, the count lines, the colour line, AUTOQUIT and the
// excluded names; the drop file's opening.
#include "config/door_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/drop_file.h"
#include "support/door_run.h"
#include "terminal/output.h"

namespace tovran::testing {
namespace {

struct ConfigDoor : DoorOnFake {
  // Writes tovran.cfg from lines (CR LF after each) and reads it.
  void Load(const std::vector<std::string>& lines) {
    WriteFileBytes(dir / "tovran.cfg", CrLfLines(lines));
    LoadConfig(door);
  }
  std::string Color(int slot) const { return door.state.ColorSlots[slot].ColorNumber.Str(); }
};

// The first lines of every file below: paths, the reserved line.
std::vector<std::string> Head() {
  return {"D:\\RG\\", "d:\\temp\\newfiles.txt", "D:\\DOOR\\HEADER.TXT",
          "",         "D:\\RG\\DORINFO1.DEF",   "d:\\temp\\newfiles",
          "3,70000"};
}

std::vector<std::string> With(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST(LoadConfig, EveryLineInItsPlace) {
  ConfigDoor d;
  d.Load(With(Head(), {"2", "Z,ZIP,D:\\BIN\\PKZIP.EXE -ex", "A,ARJ,D:\\BIN\\ARJ.EXE a -e", "1",
                       "Z,Zmodem,D:\\BBS\\DSZ.COM port %P sz %F", "14,7,15,3,11,14,10,7,15",
                       "AUTOQUIT", "2", "uploads", "NEWUPLOAD"}));
  const DoorConfig& c = d.door.config;
  EXPECT_EQ(c.BbsPath.View(), "D:\\RG\\");
  EXPECT_EQ(c.ListingPath.View(), "d:\\temp\\newfiles.txt");  // upper-cased by UpperCaseWorkPaths
  EXPECT_EQ(c.HeaderPath.View(), "D:\\DOOR\\HEADER.TXT");
  EXPECT_EQ(c.FooterPath.View(), "");
  EXPECT_EQ(c.DropFilePath.View(), "D:\\RG\\DORINFO1.DEF");
  EXPECT_EQ(c.ArchiveBase.View(), "d:\\temp\\newfiles");
  EXPECT_EQ(c.ReservedByte, 3);
  EXPECT_EQ(c.ReservedLong, 70000);
  ASSERT_EQ(c.ArchiverCount, 2);
  EXPECT_EQ(c.Archivers[1].Key.View(), "Z");
  EXPECT_EQ(c.Archivers[1].Extension.View(), "ZIP");
  EXPECT_EQ(c.Archivers[1].Command.View(), "ZIP,D:\\BIN\\PKZIP.EXE -ex");
  EXPECT_EQ(c.Archivers[2].Command.View(), "ARJ,D:\\BIN\\ARJ.EXE a -e");
  ASSERT_EQ(c.ProtocolCount, 1);
  EXPECT_EQ(c.Protocols[1].Key.View(), "Z");
  EXPECT_EQ(c.Protocols[1].Name.View(), "Zmodem");
  EXPECT_EQ(c.Protocols[1].Command.View(), "Zmodem,D:\\BBS\\DSZ.COM port %P sz %F");
  const char* colors[] = {"", "14", "7", "15", "3", "11", "14", "10", "7", "15"};
  for (int slot = 1; slot <= 9; ++slot) EXPECT_EQ(d.Color(slot), colors[slot]) << slot;
  EXPECT_TRUE(d.door.state.AutoQuit);
  EXPECT_EQ(c.ExcludedCount, 2);
  EXPECT_EQ(c.ExcludedDirNames[1].View(), "UPLOADS.DIR");
  EXPECT_EQ(c.ExcludedDirNames[2].View(), "NEWUPLOAD.DI");  // cut to 12: never matches
  EXPECT_FALSE(d.door.files.tovranCfg.IsOpen());
}

TEST(LoadConfig, ColourLineSplit) {
  struct Case {
    const char* line;
    std::vector<std::string> slots;  // 1 to 9
  };
  const Case cases[] = {
      {"7,15,3", {"7", "15", "", "", "", "", "", "", "3"}},
      {"1,2,3,4,5,6,7,8,9,10,11", {"1", "2", "3", "4", "5", "6", "7", "8", "9,10,11"}},
      {"", {"", "", "", "", "", "", "", "", ""}},
      {",,,,,,,,12", {"", "", "", "", "", "", "", "", "12"}},
      {"1, 2,3,4,5,6,7,8,9", {"1", " 2", "3", "4", "5", "6", "7", "8", "9"}},
  };
  for (const Case& c : cases) {
    ConfigDoor d;
    d.Load(With(Head(), {"0", "0", c.line}));
    for (int slot = 1; slot <= 9; ++slot) {
      EXPECT_EQ(d.Color(slot), c.slots[slot - 1]) << '"' << c.line << "\" slot " << slot;
    }
  }
  // A ninth value that carries the rest of the line maps to no colour.
  ConfigDoor d;
  d.Load(With(Head(), {"0", "0", "1,2,3,4,5,6,7,8,9,10,11"}));
  MapColorSlots(d.door);
  EXPECT_EQ(d.door.state.ColorSlots[8].AnsiCode.View(), "1;30m");
  EXPECT_EQ(d.door.state.ColorSlots[9].AnsiCode.View(), "");
}

TEST(LoadConfig, AutoQuitAnywhereInItsLine) {
  struct Case {
    const char* line;
    bool autoQuit;
  };
  for (const Case& c :
       {Case{"AUTOQUIT", true}, Case{"autoquit=yes", true}, Case{"NO AUTOQUIT", true},
        Case{"", false}, Case{"AUTO QUIT", false}, Case{"AutoQuit", true}}) {
    ConfigDoor d;
    d.Load(With(Head(), {"0", "0", "14,7,15,3,11,14,10,7,15", c.line}));
    EXPECT_EQ(d.door.state.AutoQuit, c.autoQuit) << '"' << c.line << '"';
  }
  // Never cleared here: the run reset does that.
  ConfigDoor d;
  d.door.state.AutoQuit = true;
  d.Load(With(Head(), {"0", "0", "", ""}));
  EXPECT_TRUE(d.door.state.AutoQuit);
}

TEST(LoadConfig, CountLineThatIsNotACleanNumber) {
  // "1 " counts as 0: the archiver line is then read as the protocol count (only "Z,ZI" of
  // it, 0 again), the protocol count "1" as the colour line, the protocol line as the
  // AUTOQUIT line and the colour line as the excluded count.
  ConfigDoor d;
  d.Load(With(Head(), {"1 ", "Z,ZIP,zip -q", "1", "Z,Zmodem,sz %F", "14,7,15,3,11,14,10,7,15",
                       "AUTOQUIT", "1", "UPLOADS"}));
  const DoorConfig& c = d.door.config;
  EXPECT_EQ(c.ArchiverCount, 0);
  EXPECT_EQ(c.ProtocolCount, 0);
  EXPECT_EQ(d.Color(1), "");
  EXPECT_EQ(d.Color(9), "1");
  EXPECT_FALSE(d.door.state.AutoQuit);
  EXPECT_EQ(c.ExcludedCount, 0);
  EXPECT_EQ(c.ExcludedDirNames[1].View(), "");
}

TEST(LoadConfig, CountLines) {
  struct Case {
    const char* line;
    int archivers;
  };
  // Read with capacity 4; leading blanks, a sign and "$" hexadecimal are numbers.
  for (const Case& c : {Case{"2", 2}, Case{"  2", 2}, Case{"0002", 2}, Case{"$2", 2}, Case{"+2", 2},
                        Case{"2x", 0}, Case{"", 0}, Case{"00002", 0}, Case{"two", 0}}) {
    ConfigDoor d;
    d.Load(With(Head(), {c.line, "A,ARJ,arj a", "Z,ZIP,zip -q", "0", "0"}));
    EXPECT_EQ(d.door.config.ArchiverCount, c.archivers) << '"' << c.line << '"';
  }
}

TEST(LoadConfig, TablesAboveTheirCapacity) {
  std::vector<std::string> lines = Head();
  lines.push_back("22");
  for (int j = 1; j <= 22; ++j)
    lines.push_back(std::string(1, char('A' + j - 1)) + ",E" + std::to_string(j % 10) + "X,prog");
  lines.push_back("21");
  for (int j = 1; j <= 21; ++j) lines.push_back("P,Proto" + std::to_string(j) + ",p");
  lines.push_back("14,7,15,3,11,14,10,7,15");
  lines.push_back("AUTOQUIT");
  lines.push_back("55");
  for (int j = 1; j <= 55; ++j) lines.push_back("AREA" + std::to_string(j));
  ConfigDoor d;
  d.Load(lines);
  const DoorConfig& c = d.door.config;
  EXPECT_EQ(c.ArchiverCount, 20);
  EXPECT_EQ(c.Archivers[20].Key.View(), "T");
  EXPECT_EQ(c.ProtocolCount, 20);
  EXPECT_EQ(c.Protocols[20].Name.View(), "Proto20");
  // The lines after each table are still found where the counts put them.
  EXPECT_EQ(d.Color(1), "14");
  EXPECT_TRUE(d.door.state.AutoQuit);
  EXPECT_EQ(c.ExcludedCount, 55);
  EXPECT_EQ(c.ExcludedDirNames[50].View(), "AREA50.DIR");
}

TEST(LoadConfig, ExcludedCountZeroOrNegativeReadsNoNames) {
  for (const char* count : {"0", "-3"}) {
    ConfigDoor d;
    d.Load(With(Head(), {"0", "0", "", "", count, "UPLOADS"}));
    EXPECT_EQ(d.door.config.ExcludedCount, std::stoi(count));
    EXPECT_EQ(d.door.config.ExcludedDirNames[1].View(), "");
  }
}

TEST(LoadConfig, ShortFileAndLongLines) {
  ConfigDoor d;
  std::string longPath(45, 'P');
  d.Load({longPath, "NEWFILES.TXT"});
  const DoorConfig& c = d.door.config;
  EXPECT_EQ(c.BbsPath.View(), std::string(40, 'P'));
  EXPECT_EQ(c.ListingPath.View(), "NEWFILES.TXT");
  EXPECT_EQ(c.DropFilePath.View(), "");
  EXPECT_EQ(c.ArchiverCount, 0);
  EXPECT_EQ(c.ProtocolCount, 0);
  EXPECT_EQ(c.ExcludedCount, 0);
  EXPECT_FALSE(d.door.state.AutoQuit);
}

TEST(LoadConfig, StaleEntriesAreEmptiedAndSysOpModeReadsNothing) {
  ConfigDoor d;
  DoorConfig& c = d.door.config;
  c.ProtocolCount = 3;
  for (int j = 1; j <= 3; ++j) c.Protocols[j] = ParseProtocolLine("X,Old,old");
  c.ExcludedDirNames[7] = "OLD.DIR";
  d.Load(With(Head(), {"0", "1", "Z,Zmodem,sz %F"}));
  EXPECT_EQ(c.Protocols[1].Name.View(), "Zmodem");
  EXPECT_EQ(c.Protocols[2].Command.View(), "");
  EXPECT_EQ(c.Protocols[3].Key.View(), "");
  EXPECT_EQ(c.ExcludedDirNames[7].View(), "");

  ConfigDoor sysop;
  sysop.door.state.SysOpMode = true;
  sysop.door.config.ExcludedDirNames[1] = "OLD.DIR";
  LoadConfig(sysop.door);  // no tovran.cfg exists: it is not opened
  EXPECT_EQ(sysop.door.config.ExcludedDirNames[1].View(), "");
}

TEST(LoadConfig, MissingFileIsTheIoStop) {
  ConfigDoor d;
  try {
    LoadConfig(d.door);
    ADD_FAILURE() << "no I/O stop";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, 2);
    EXPECT_EQ(stop.what, "tovran.cfg");
  }
}

TEST(ConfigLines, ArchiverAndProtocolLines) {
  struct Archiver {
    const char* line;
    const char* key;
    const char* extension;
    const char* command;
  };
  for (const Archiver& c : {
           Archiver{"Z,ZIP,D:\\BIN\\PKZIP.EXE -ex", "Z", "ZIP", "ZIP,D:\\BIN\\PKZIP.EXE -ex"},
           Archiver{"Z,LZ,lha a", "Z", "LZ,", "LZ,lha a"},
           Archiver{"z,zip,zip", "z", "zip", "zip,zip"},
           Archiver{"", "", "", ""},
       }) {
    ArchiverEntry e = ParseArchiverLine(c.line);
    EXPECT_EQ(e.Key.View(), c.key) << c.line;
    EXPECT_EQ(e.Extension.View(), c.extension) << c.line;
    EXPECT_EQ(e.Command.View(), c.command) << c.line;
  }
  struct Protocol {
    const char* line;
    const char* name;
    const char* command;
  };
  for (const Protocol& c : {
           Protocol{"Z,Zmodem,D:\\BBS\\DSZ.COM port %P sz %F", "Zmodem",
                    "Zmodem,D:\\BBS\\DSZ.COM port %P sz %F"},
           Protocol{"X,Xmodem", "", "Xmodem"},
           Protocol{"Y,,sb %F", "", ",sb %F"},
           Protocol{"K,Kermit,ckermit -s %F,x", "Kermit", "Kermit,ckermit -s %F,x"},
       }) {
    ProtocolEntry e = ParseProtocolLine(c.line);
    EXPECT_EQ(e.Name.View(), c.name) << c.line;
    EXPECT_EQ(e.Command.View(), c.command) << c.line;
  }
}

TEST(UpperCaseWorkPaths, TwoPathsUpperCasedThenTheDropFileOpens) {
  ConfigDoor d;
  WriteFileBytes(d.dir / "door.sys", "1\r\n");
  DoorConfig& c = d.door.config;
  c.ListingPath = "d:\\temp\\newfiles.txt";
  c.ArchiveBase = "d:\\temp\\newfiles";
  c.HeaderPath = "d:\\door\\header.txt";
  c.DropFilePath = "door.sys";
  UpperCaseWorkPaths(d.door);
  OpenDropFile(d.door);
  EXPECT_EQ(c.ListingPath.View(), "D:\\TEMP\\NEWFILES.TXT");
  EXPECT_EQ(c.ArchiveBase.View(), "D:\\TEMP\\NEWFILES");
  EXPECT_EQ(c.HeaderPath.View(), "d:\\door\\header.txt");
  EXPECT_TRUE(d.door.files.dropFile.IsOpen());

  c.DropFilePath = "missing.def";
  EXPECT_THROW(OpenDropFile(d.door), IoStop);

  ConfigDoor sysop;
  sysop.door.state.SysOpMode = true;
  sysop.door.config.ListingPath = "lower.txt";
  UpperCaseWorkPaths(sysop.door);
  OpenDropFile(sysop.door);
  EXPECT_EQ(sysop.door.config.ListingPath.View(), "lower.txt");
  EXPECT_FALSE(sysop.door.files.dropFile.IsOpen());
}

TEST(NodeNumber, StarNInAPathIsTheNode) {
  const struct {
    const char* path;
    std::int32_t node;
    const char* filled;
  } kCases[] = {
      {"C:\\NODE*N\\DOOR32.SYS", 2, "C:\\NODE2\\DOOR32.SYS"},
      {"c:\\node*n\\door.sys", 12, "c:\\node12\\door.sys"},
      {"N*N\\*N*N.TXT", 7, "N7\\77.TXT"},
      {"NODE\\NEWFILES.TXT", 3, "NODE\\NEWFILES.TXT"},
      // A star before any other letter, or at the end, is kept.
      {"A*B\\X*", 4, "A*B\\X*"},
      {"**N", 65535, "*65535"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(HasNodeMark(c.path), std::string(c.path) != c.filled) << c.path;
    EXPECT_EQ(WithNodeNumber(c.path, c.node), c.filled) << c.path;
  }
}

// Line 5 takes its node from -N only; lines 2 and 6 from -N or else from the drop file.
TEST(NodeNumber, FilledInTheThreePathsOrTheRunStops) {
  const struct {
    const char* says;
    std::int32_t nodeOption;
    std::int32_t dropNode;
    const char* dropPath;
    const char* listing;
    const char* archive;
    const char* listingFilled;  // nullptr: the run stops
    const char* archiveFilled;
  } kCases[] = {
      {"-N fills all three", 2, 0, "NODE*N\\DOOR32.SYS", "d:\\node*n\\new.txt", "D:\\NODE*N\\NEW",
       "D:\\NODE2\\NEW.TXT", "D:\\NODE2\\NEW"},
      {"-N wins over the drop file's node", 2, 5, "NODE2\\DOOR32.SYS", "NODE*N.TXT", "A*N",
       "NODE2.TXT", "A2"},
      {"the drop file's node for the listing and the archive", 0, 5, "NODE2\\DOOR32.SYS",
       "NODE*N.TXT", "A*N", "NODE5.TXT", "A5"},
      {"no *N needs no node", 0, 0, "NODE2\\DOOR32.SYS", "NEW.TXT", "NEW", "NEW.TXT", "NEW"},
      {"*N and no node at all", 0, 0, "NODE2\\DOOR32.SYS", "NODE*N.TXT", "NEW", nullptr, nullptr},
      {"the filled path would not fit its 40 characters", 65535, 0, "NODE2\\DOOR32.SYS",
       "D:\\TEMP\\NODES\\*N\\*N\\*N\\*N\\NEWFILES.TXT", "NEW", nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.says);
    ConfigDoor d;
    std::filesystem::create_directories(d.dir / "NODE2");
    WriteFileBytes(d.dir / "NODE2/DOOR32.SYS", "0\r\n");
    DoorConfig& config = d.door.config;
    config.DropFilePath = c.dropPath;
    config.ListingPath = c.listing;
    config.ArchiveBase = c.archive;
    d.door.state.NodeOption = c.nodeOption;
    UpperCaseWorkPaths(d.door);
    OpenDropFile(d.door);
    EXPECT_EQ(config.DropFilePath.View(), "NODE2\\DOOR32.SYS");
    d.door.state.DropNode = c.dropNode;
    if (!c.listingFilled) {
      try {
        FillNodeInPaths(d.door);
        ADD_FAILURE() << "the run went on";
      } catch (const IoStop& stop) {
        EXPECT_EQ(stop.errorNumber, 3);
        EXPECT_EQ(stop.what.rfind("tovran.cfg line 2: ", 0), 0u) << stop.what;
        EXPECT_NE(stop.hint, "");
      }
      continue;
    }
    FillNodeInPaths(d.door);
    EXPECT_EQ(config.ListingPath.View(), c.listingFilled);
    EXPECT_EQ(config.ArchiveBase.View(), c.archiveFilled);
  }
}

TEST(NodeNumber, TheDropFilesStarNWantsTheCommandLinesNode) {
  ConfigDoor d;
  d.door.config.DropFilePath = "NODE*N\\DOOR32.SYS";
  try {
    OpenDropFile(d.door);
    ADD_FAILURE() << "the drop file was opened";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, 3);
    EXPECT_EQ(stop.what, "tovran.cfg line 5: NODE*N\\DOOR32.SYS");
    EXPECT_EQ(stop.hint,
              "*N stands for the node number, and no node number is known: give the door the "
              "node with -N");
  }
  // -D names the drop file whole: line 5 and its *N are not looked at.
  WriteFileBytes(d.dir / "door32.sys", "0\r\n");
  d.door.state.DropFileOption = d.dir / "door32.sys";
  OpenDropFile(d.door);
  EXPECT_TRUE(d.door.files.dropFile.IsOpen());
}

TEST(UpperCaseExtensions, OnlyTheConfiguredEntries) {
  ConfigDoor d;
  DoorConfig& c = d.door.config;
  c.ArchiverCount = 2;
  c.Archivers[1].Extension = "zip";
  c.Archivers[2].Extension = "Arj";
  c.Archivers[3].Extension = "lzh";
  UpperCaseExtensions(d.door);
  EXPECT_EQ(c.Archivers[1].Extension.View(), "ZIP");
  EXPECT_EQ(c.Archivers[2].Extension.View(), "ARJ");
  EXPECT_EQ(c.Archivers[3].Extension.View(), "lzh");
}

}  // namespace
}  // namespace tovran::testing
