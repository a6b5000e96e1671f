// After the listing: the display names, the sizes, the archiver's command line and the
// messages of both modes.
#include "transfer/compression.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "door/listing_fixture.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string E8 = "\x1b[1;31m";
const std::string E9 = "\x1b[1;37m";

TEST(FileNamePart, TextAfterTheLastSeparator) {
  struct Case {
    std::string path;
    std::string name;
  };
  const Case cases[] = {
      {"D:\\TEMP\\NEWFILES.TXT", "NEWFILES.TXT"},
      {"NEWFILES.TXT", "NEWFILES.TXT"},
      {"D:\\TEMP\\", ""},
      {"C:LIST.TXT", "LIST.TXT"},
      {"/srv/bbs/list.txt", "list.txt"},
      {"a/b\\c:d", "d"},
      {"", ""},
      {"\\" + std::string(90, 'n'), std::string(80, 'n')},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
}

// Listing and archive in D:\TEMP, which stands for the door's directory.
class Compression : public ::testing::Test {
 protected:
  Compression() {
    rig.fake.paths.MapDrive('D', rig.dir.path());
    std::filesystem::create_directories(rig.dir / "TEMP");
    WriteFileBytes(rig.dir / "TEMP/NEWFILES.TXT", std::string(123, 'l'));
    DoorConfig& c = rig.door.config;
    c.ListingPath = "D:\\TEMP\\NEWFILES.TXT";
    c.ArchiveBase = "D:\\TEMP\\NEWFILES";
    c.ArchiverCount = 1;
    c.Archivers[1] = {"Z", "ZIP", "ZIP,D:\\BIN\\PKZIP.EXE -ex"};
    rig.door.state.ArchiverChoice = 1;
  }
  // The archiver of these tests makes an archive of 10 bytes while it runs.
  void ArchiveMade() {
    rig.fake.exec.whileRunning = [this](const ExecCall&) {
      WriteFileBytes(rig.dir / "TEMP/NEWFILES.ZIP", std::string(10, 'z'));
    };
  }

  ScanRig rig;
};

TEST_F(Compression, CallerSeesSizesAndNames) {
  rig.CallerOnLine();
  ArchiveMade();
  CompressionStep(rig.door);
  EXPECT_EQ(rig.fake.fossil.sent, "\r\n" + E8 + "File Size of " + E9 + "NEWFILES.TXT" + E8 + " = " +
                                      E9 + "123 bytes\r\n" + "\r\n" + E8 + "Compressing " + E9 +
                                      "NEWFILES.TXT" + E8 + " to " + E9 + "NEWFILES.ZIP" + E8 +
                                      "...\r\n" + "\r\n" + E8 + "Compressing of " + E9 +
                                      "NEWFILES.TXT" + E8 + " to " + E9 + "NEWFILES.ZIP" + E8 +
                                      " is Complete...\r\n" + "\r\n" + E8 + "File Size of " + E9 +
                                      "NEWFILES.ZIP" + E8 + " = " + E9 + "10 bytes\r\n");
  const DoorState& s = rig.door.state;
  EXPECT_EQ(s.ListingName.View(), "NEWFILES.TXT");
  EXPECT_EQ(s.ArchiveName.View(), "NEWFILES");
  EXPECT_EQ(s.ListingSize, 123);
  EXPECT_EQ(s.ArchiveSize, 10);
  EXPECT_EQ(s.ProgramText.View(), "D:\\BIN\\PKZIP.EXE ");
  EXPECT_EQ(s.ArgumentText.View(), "-ex D:\\TEMP\\NEWFILES.ZIP D:\\TEMP\\NEWFILES.TXT");
  // The local screen was cleared for the archiver and the status bar drawn again.
  EXPECT_EQ(rig.fake.screen.RowText(24).substr(14, 11), "TOVRAN v4.5");
  EXPECT_EQ(rig.fake.screen.WindowBottom(), 23);
  rig.ExpectNothingOpenButThePassLocks();
}

TEST_F(Compression, ArchiverCommandLine) {
  struct Case {
    std::string command;
    std::string program;
    std::string arguments;
    std::string kept;  // the entry's Command afterwards
  };
  const Case cases[] = {
      {"ZIP,D:\\BIN\\PKZIP.EXE -ex", "D:\\BIN\\PKZIP.EXE ",
       "-ex D:\\TEMP\\NEWFILES.ZIP D:\\TEMP\\NEWFILES.TXT", "ZIP,D:\\BIN\\PKZIP.EXE -ex"},
      {"ZIP,D:\\BIN\\PKZIP.EXE", "D:\\BIN\\PKZIP.EXE ",
       " D:\\TEMP\\NEWFILES.ZIP D:\\TEMP\\NEWFILES.TXT", "ZIP,D:\\BIN\\PKZIP.EXE "},
      {"ZIP,D:\\BIN\\PKZIP.EXE  -ex   -m", "D:\\BIN\\PKZIP.EXE ",
       " -ex -m D:\\TEMP\\NEWFILES.ZIP D:\\TEMP\\NEWFILES.TXT", "ZIP,D:\\BIN\\PKZIP.EXE  -ex   -m"},
      // A SysOp run's archiver line has no comma left in its Command.
      {"zip -q", "zip ", "-q D:\\TEMP\\NEWFILES.ZIP D:\\TEMP\\NEWFILES.TXT", "zip -q"},
  };
  for (const Case& c : cases) {
    rig.door.config.Archivers[1].Command = c.command;
    rig.door.state.CompressListing = true;
    MakeArchive(rig.door);
    EXPECT_EQ(rig.door.state.ProgramText.View(), c.program) << c.command;
    EXPECT_EQ(rig.door.state.ArgumentText.View(), c.arguments) << c.command;
    EXPECT_EQ(rig.door.config.Archivers[1].Command.View(), c.kept) << c.command;
  }

  // Long paths: the arguments keep their first 80 characters.
  std::string base = "D:\\" + std::string(37, 'a');
  std::string listing = "D:\\" + std::string(37, 'b');
  rig.door.config.ArchiveBase = base;
  rig.door.config.ListingPath = listing;
  rig.door.config.Archivers[1].Command = "ZIP,D:\\BIN\\PKZIP.EXE -ex";
  MakeArchive(rig.door);
  EXPECT_EQ(rig.door.state.ArgumentText.View(), ("-ex " + base + ".ZIP " + listing).substr(0, 80));
}

TEST_F(Compression, SysOpRunWithoutCompression) {
  rig.SysOp("");
  rig.door.state.CompressListing = false;
  rig.door.state.ArchiverChoice = 0;
  rig.door.config.ArchiveBase = "";
  CompressionStep(rig.door);
  const CellScreen& screen = rig.fake.screen;
  std::string line = "File Size of NEWFILES.TXT = 123 bytes";
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(2), line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(screen.At(1, 2).attribute, 14);
  EXPECT_EQ(screen.At(14, 2).attribute, 10);
  EXPECT_EQ(screen.At(26, 2).attribute, 14);
  EXPECT_EQ(screen.RowText(3), std::string(80, ' '));
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(rig.door.state.ProgramText.View(), "");
  EXPECT_EQ(rig.door.state.ArchiveName.View(), "");
  EXPECT_EQ(rig.fake.fossil.sent, "");
}

TEST_F(Compression, SysOpRunWithCompression) {
  rig.SysOp("");
  rig.door.state.CompressListing = true;
  rig.door.config.Archivers[1] = {"", "ZIP", "NOSUCHZIP -q"};
  ArchiveMade();
  CompressionStep(rig.door);
  const CellScreen& screen = rig.fake.screen;
  const std::string rows[] = {
      "", "File Size of NEWFILES.TXT = 123 bytes",
      "", "Compressing NEWFILES.TXT to NEWFILES.ZIP...",
      "", "",
      "", "Compressing of NEWFILES.TXT to NEWFILES.ZIP is Complete...",
      "", "File Size of NEWFILES.ZIP = 10 bytes",
  };
  for (int row = 1; row <= 10; ++row) {
    const std::string& text = rows[row - 1];
    EXPECT_EQ(screen.RowText(row), text + std::string(80 - text.size(), ' ')) << "row " << row;
  }
  EXPECT_EQ(screen.At(12, 4).attribute, 14);
  EXPECT_EQ(screen.At(13, 4).attribute, 10);
  EXPECT_EQ(screen.At(14, 4).attribute, 10);
  EXPECT_EQ(screen.At(29, 4).attribute, 10);
  EXPECT_EQ(screen.At(41, 4).attribute, 14);
  EXPECT_EQ(screen.At(16, 8).attribute, 10);
  EXPECT_EQ(screen.At(14, 10).attribute, 10);
  EXPECT_EQ(screen.At(27, 10).attribute, 14);
  EXPECT_EQ(rig.door.state.ProgramText.View(), "NOSUCHZIP ");
  EXPECT_EQ(rig.door.state.ArgumentText.View(), "-q D:\\TEMP\\NEWFILES.ZIP D:\\TEMP\\NEWFILES.TXT");
  EXPECT_EQ(rig.door.state.ArchiveSize, 10);
  rig.ExpectNothingOpenButThePassLocks();
}

TEST_F(Compression, MissingFilesAreTheIoStop) {
  rig.SysOp("");
  rig.door.state.CompressListing = true;
  // No archive appears: the stop comes after the completion line.
  try {
    CompressionStep(rig.door);
    FAIL() << "a missing archive must stop the program";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, DosNumber(kDosFileNotFound));
    EXPECT_EQ(stop.what, "D:\\TEMP\\NEWFILES.ZIP");
  }
  EXPECT_EQ(rig.fake.screen.RowText(8).substr(0, 15), "Compressing of ");

  std::filesystem::remove(rig.dir / "TEMP/NEWFILES.TXT");
  try {
    CompressionStep(rig.door);
    FAIL() << "a missing listing must stop the program";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, DosNumber(kDosFileNotFound));
    EXPECT_EQ(stop.what, "D:\\TEMP\\NEWFILES.TXT");
  }
  EXPECT_EQ(rig.fake.files.OpenCount(), 0u);
}

// Another node's door holds the archive for its pass: this door runs no archiver over it and
// stops with access denied, naming it; the other node's archive is as it was.
TEST_F(Compression, AnArchiveAnotherDoorHoldsIsLeftAlone) {
  for (bool sysOp : {false, true}) {
    SCOPED_TRACE(sysOp ? "SysOp run" : "caller");
    ArchiveMade();
    // The other door's archive, made before this door's compression.
    WriteFileBytes(rig.dir / "TEMP/NEWFILES.ZIP", std::string(10, 'z'));
    int other = ::open((rig.dir / "TEMP/NEWFILES.ZIP").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    if (sysOp) rig.SysOp("");
    rig.door.state.CompressListing = true;
    try {
      CompressionStep(rig.door);
      ADD_FAILURE() << "the archive is another door's";
    } catch (const IoStop& stop) {
      EXPECT_EQ(stop.errorNumber, DosNumber(kDosAccessDenied));
      EXPECT_EQ(stop.what, "D:\\TEMP\\NEWFILES.ZIP");
    }
    EXPECT_TRUE(rig.fake.exec.calls.empty());
    EXPECT_EQ(ReadFileBytes(rig.dir / "TEMP/NEWFILES.ZIP"), std::string(10, 'z'));
    ::close(other);
    // Once the other door is done, the archive is this door's for the rest of its pass.
    rig.fake.exec.calls.clear();
    CompressionStep(rig.door);
    EXPECT_EQ(rig.fake.exec.calls.size(), 1u);
    ASSERT_NE(rig.door.files.archiveLock, kNoFile);
    int again = ::open((rig.dir / "TEMP/NEWFILES.ZIP").c_str(), O_RDONLY);
    EXPECT_NE(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
    rig.ExpectNothingOpenButThePassLocks();
    rig.fake.exec.calls.clear();
  }
}

}  // namespace
}  // namespace tovran
