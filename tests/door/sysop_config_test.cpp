// The SysOp's command line run: its date parameter and tovranno.cfg.
#include "config/sysop_config.h"

#include <gtest/gtest.h>

#include <string>

#include "board/bbs_fixture.h"
#include "run/context.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

class SysOpConfig : public ::testing::Test {
 protected:
  SysOpConfig() : fake(dir.path()), door(fake.Services()) { door.state.SysOpMode = true; }
  void WriteConfig(std::string_view text) { WriteFileBytes(dir / "tovranno.cfg", text); }

  TempDir dir;
  FakePlatform fake;
  Door door;
};

TEST_F(SysOpConfig, DateParameterLosesItsFirstCharacter) {
  struct Case {
    const char* parameter;
    const char* scanDate;
  };
  for (const Case& c : {Case{"-06/15/24", "06/15/24"}, Case{"", ""}, Case{"06/15/92", "6/15/92"},
                        Case{"x", ""}, Case{"/01/01/85", "01/01/85"}}) {
    door.state.SysOpDateText = c.parameter;
    door.state.ScanDate = " ";
    ParseSysOpDate(door);
    EXPECT_EQ(door.state.ScanDate.View(), c.scanDate) << c.parameter;
    EXPECT_EQ(door.state.SysOpDateText.View(), c.scanDate) << c.parameter;
  }
  door.state.SysOpMode = false;
  door.state.SysOpDateText = "-06/15/24";
  door.state.ScanDate = " ";
  ParseSysOpDate(door);
  EXPECT_EQ(door.state.SysOpDateText.View(), "-06/15/24");
  EXPECT_EQ(door.state.ScanDate.View(), " ");
}

// The date's warning on the local screen is broken at a blank to fit its rows, so the mode's
// title that follows stands on a row of its own.
TEST_F(SysOpConfig, TheDateWarningFitsTheScreen) {
  door.state.SysOpDateText = "-06/15/1994";
  ParseSysOpDate(door);
  WriteConfig(CrLfLines({"C:\\RG\\"}));
  LoadSysOpConfig(door);
  const std::string first =
      "/S date \"-06/15/1994\" is not -MM/DD/YY: the door reads \"06/15/1994\", no date:";
  const std::string second = "all or no files may be listed";
  EXPECT_EQ(fake.screen.RowText(1), first + std::string(80 - first.size(), ' '));
  EXPECT_EQ(fake.screen.RowText(2), second + std::string(80 - second.size(), ' '));
  EXPECT_EQ(fake.screen.At(1, 2).attribute, 12);
  EXPECT_EQ(fake.screen.RowText(3), std::string(80, ' '));
  EXPECT_EQ(fake.screen.RowText(4).substr(0, 36), "SysOp Commandline Mode Activated!!! ");
}

TEST_F(SysOpConfig, WithoutCompression) {
  WriteConfig(CrLfLines({"c:\\rg\\", "d:\\temp\\newfiles.txt", "header.txt", " footer.txt", "",
                         "ZIP,zip -q", "2", "uploads", "NewUpload"}));
  door.config.ArchiveBase = "KEPT";
  LoadSysOpConfig(door);
  const DoorConfig& c = door.config;
  EXPECT_EQ(c.BbsPath.View(), "C:\\RG\\");
  EXPECT_EQ(c.ListingPath.View(), "D:\\TEMP\\NEWFILES.TXT");
  EXPECT_EQ(c.HeaderPath.View(), "header.txt");
  EXPECT_EQ(c.FooterPath.View(), " footer.txt");
  EXPECT_FALSE(door.state.CompressListing);
  EXPECT_EQ(door.state.ArchiverChoice, 0);
  EXPECT_EQ(c.ArchiverCount, 0);
  EXPECT_EQ(c.ArchiveBase.View(), "KEPT");
  EXPECT_EQ(c.Archivers[1].Command.View(), "");
  EXPECT_EQ(c.ExcludedCount, 2);
  EXPECT_EQ(c.ExcludedDirNames[1].View(), "UPLOADS.DIR");
  EXPECT_EQ(c.ExcludedDirNames[2].View(), "NEWUPLOAD.DI");
  EXPECT_FALSE(door.files.tovranNoCfg.IsOpen());
}

TEST_F(SysOpConfig, ArchiveLineTurnsCompressionOn) {
  struct Case {
    const char* archiveLine;
    const char* archiverLine;
    bool compress;
    const char* base;
    const char* extension;
    const char* command;
  };
  const std::string longBase(60, 'b');
  const Case cases[] = {
      {"d:\\temp\\newfiles", "ZIP,D:\\BIN\\PKZIP.EXE -ex", true, "D:\\TEMP\\NEWFILES", "ZIP",
       "D:\\BIN\\PKZIP.EXE -ex"},
      {"d:\\temp\\newfiles", "zip,zip -q", true, "D:\\TEMP\\NEWFILES", "zip", "zip -q"},
      {"NEWFILES", "TARGZ,tar -czf", true, "NEWFILES", "TARGZ", "tar -czf"},
      {"NEWFILES", "zip -q", true, "NEWFILES", "", "zip -q"},
      {"NEWFILES", "", true, "NEWFILES", "", ""},
      {longBase.c_str(), "ZIP,zip", true, "", "ZIP", "zip"},
      {" NEWFILES", "ZIP,zip", false, "", "", ""},
      {"", "ZIP,zip", false, "", "", ""},
  };
  for (const Case& c : cases) {
    Door d(fake.Services());
    d.state.SysOpMode = true;
    WriteConfig(CrLfLines({"C:\\RG\\", "LIST.TXT", "", "", c.archiveLine, c.archiverLine, "0"}));
    LoadSysOpConfig(d);
    EXPECT_EQ(d.state.CompressListing, c.compress) << c.archiveLine;
    if (!c.compress) {
      EXPECT_EQ(d.config.ArchiverCount, 0) << c.archiveLine;
      EXPECT_EQ(d.config.Archivers[1].Command.View(), "") << c.archiveLine;
      continue;
    }
    std::string base = *c.base ? c.base : std::string(40, 'B');
    EXPECT_EQ(d.config.ArchiveBase.View(), base) << c.archiveLine;
    EXPECT_EQ(d.state.ArchiverChoice, 1);
    EXPECT_EQ(d.config.ArchiverCount, 1);
    EXPECT_EQ(d.config.Archivers[1].Key.View(), "");
    EXPECT_EQ(d.config.Archivers[1].Extension.View(), c.extension) << c.archiverLine;
    EXPECT_EQ(d.config.Archivers[1].Command.View(), c.command) << c.archiverLine;
  }
}

TEST_F(SysOpConfig, ExcludedNames) {
  struct Case {
    std::vector<std::string> tail;  // from the count line on
    std::int16_t count;
    std::vector<std::string> names;
  };
  std::vector<std::string> sixty{"60"};
  std::vector<std::string> fifty;
  for (int i = 1; i <= 60; ++i) {
    sixty.push_back("area" + std::to_string(i));
    if (i <= 50) fifty.push_back("AREA" + std::to_string(i) + ".DIR");
  }
  const Case cases[] = {
      {{"0", "uploads"}, 0, {}},
      {{"-3", "uploads"}, -3, {}},
      {{"2 ", "uploads", "games"}, 0, {}},  // a trailing blank is not a clean number
      {{"1", "uploads   and more"}, 1, {"UPLOADS   AN"}},
      {{"3", "a", "b"}, 3, {"A.DIR", "B.DIR", ".DIR"}},
      {{}, 0, {}},
      {sixty, 60, fifty},
  };
  for (const Case& c : cases) {
    Door d(fake.Services());
    d.state.SysOpMode = true;
    std::vector<std::string> lines{"C:\\RG\\", "LIST.TXT", "", "", "", ""};
    lines.insert(lines.end(), c.tail.begin(), c.tail.end());
    WriteConfig(CrLfLines(lines));
    LoadSysOpConfig(d);
    std::string first = c.tail.empty() ? "(none)" : c.tail[0];
    EXPECT_EQ(d.config.ExcludedCount, c.count) << first;
    for (std::size_t j = 0; j < c.names.size(); ++j) {
      EXPECT_EQ(d.config.ExcludedDirNames[j + 1].View(), c.names[j]) << first << " name " << j + 1;
    }
    if (c.names.size() < 50) {
      EXPECT_EQ(d.config.ExcludedDirNames[c.names.size() + 1].View(), "") << first;
    }
  }
}

TEST_F(SysOpConfig, AnnouncesTheModeAndPauses) {
  WriteConfig(CrLfLines({"C:\\RG\\"}));
  LoadSysOpConfig(door);
  EXPECT_EQ(fake.screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(fake.screen.RowText(2).substr(0, 36), "SysOp Commandline Mode Activated!!! ");
  EXPECT_EQ(fake.screen.At(1, 2).attribute, 14);
  EXPECT_EQ(fake.screen.CursorRow(), 4);
  EXPECT_EQ(fake.clock.pauses, std::vector<int>{1000});
  // A short file reads as empty lines.
  EXPECT_EQ(door.config.ListingPath.View(), "");
  EXPECT_FALSE(door.state.CompressListing);
  EXPECT_EQ(door.config.ExcludedCount, 0);
}

TEST_F(SysOpConfig, WithoutAConsoleTheAnnouncementIsNotWaitedOn) {
  fake.Services().headless = true;
  WriteConfig(CrLfLines({"C:\\RG\\", "LIST.TXT"}));
  LoadSysOpConfig(door);
  EXPECT_EQ(fake.screen.RowText(2).substr(0, 35), "SysOp Commandline Mode Activated!!!");
  EXPECT_EQ(door.config.ListingPath.View(), "LIST.TXT");
  EXPECT_TRUE(fake.clock.pauses.empty());
}

TEST_F(SysOpConfig, MissingFileIsTheIoStopAfterTheAnnouncement) {
  try {
    LoadSysOpConfig(door);
    FAIL() << "a missing tovranno.cfg must stop the program";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, DosNumber(kDosFileNotFound));
  }
  EXPECT_EQ(fake.screen.RowText(2).substr(0, 35), "SysOp Commandline Mode Activated!!!");
}

TEST_F(SysOpConfig, NothingHappensForACaller) {
  door.state.SysOpMode = false;
  WriteConfig(CrLfLines({"C:\\RG\\", "LIST.TXT"}));
  LoadSysOpConfig(door);
  EXPECT_EQ(door.config.ListingPath.View(), "");
  EXPECT_EQ(fake.screen.RowText(2), std::string(80, ' '));
  EXPECT_TRUE(fake.clock.pauses.empty());
}

}  // namespace
}  // namespace tovran
