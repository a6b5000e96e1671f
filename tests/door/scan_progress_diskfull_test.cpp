// The listing's writes are all checked: a full disk in an area totals block is the
// out-of-space stop, anywhere else the run-time I/O stop; either way no part of a listing is
// left, and a SysOp run ends with the write error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "door/door_texts.h"
#include "door/listing_fixture.h"
#include "door/run_program.h"
#include "listing/area_scan.h"
#include "platform/files_wrapper.h"
#include "platform/text_files.h"
#include "support/text_pieces.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string E8 = "\x1b[1;31m";
const std::string kDiskFull = "TOVRAN Error: The BBS Drive has run out of Space!!!";

// The listing lives on /dev/full, reached through a link in the door's directory so that
// deleting the listing removes the link and never the device.
void ListingOnFullDevice(ScanRig& rig) {
  ASSERT_EQ(::symlink("/dev/full", (rig.dir / "NEWFILES.TXT").c_str()), 0);
}

// A stale archive from an earlier run, which the out-of-space stop deletes too.
void WithArchive(ScanRig& rig) {
  rig.door.config.ArchiveBase = "NEWFILES";
  rig.door.config.Archivers[1].Extension = "ZIP";
  rig.door.state.ArchiverChoice = 1;
  WriteFileBytes(rig.dir / "NEWFILES.ZIP", "old archive");
}

TEST(ListingDiskFull, CallerGetsTheOutOfSpaceStop) {
  for (const char* keys : {"Q", "\r", "xRq"}) {
    ScanRig rig;
    rig.WriteBbs(StandardBbs());
    ListingOnFullDevice(rig);
    WithArchive(rig);
    rig.CallerOnLine();
    rig.fake.fossil.CallerTypes(keys, 1000);
    try {
      AreaScan(rig.door);
      FAIL() << "a full disk ends the run";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 0);
    }
    const std::string tail = "\r\n\r\n\r\n" + E8 + kDiskFull + "\r\n" + "\r\n" + kSlot4 + "[" +
                             kSlot5 + "Q" + kSlot4 + "]uit to BBS :" + kSlot5 + "Quit to BBS\r\n" +
                             "\r\n" + "\x1b[0;37m\r\n";
    EXPECT_TRUE(EndsWith(rig.fake.fossil.sent, tail)) << keys << "\n" << rig.fake.fossil.sent;
    // It stopped at the first area's totals.
    EXPECT_EQ(rig.fake.fossil.sent.find("Complete"), std::string::npos);
    EXPECT_FALSE(FileExists(rig.dir / "NEWFILES.TXT"));
    EXPECT_FALSE(FileExists(rig.dir / "NEWFILES.ZIP"));
    EXPECT_TRUE(FileExists("/dev/full"));
    EXPECT_EQ(rig.fake.files.OpenCount(), 0u);
    rig.ExpectBbsUnchanged();
  }
}

TEST(ListingDiskFull, SysOpGetsTheOutOfSpaceStop) {
  ScanRig rig;
  rig.WriteBbs(StandardBbs());
  ListingOnFullDevice(rig);
  rig.SysOp("");
  try {
    AreaScan(rig.door);
    FAIL() << "a full disk ends the run";
  } catch (const IoStop& stop) {
    // A SysOp run, often a script's, does not end as a success: the write error, naming the
    // listing as configured (the top level adds where it lies) and why.
    EXPECT_EQ(stop.errorNumber, DosNumber(kDosWriteFailed));
    EXPECT_EQ(stop.what, "NEWFILES.TXT");
    EXPECT_EQ(stop.hint, "no space left on its drive");
    const std::vector<std::string> hints{"no space left on its drive",
                                         "NEWFILES.TXT is " + (rig.dir / "NEWFILES.TXT") +
                                             " here (relative to the door's current folder)"};
    EXPECT_EQ(IoStopHints(stop, &rig.fake.paths), hints);
  }
  bool shown = false;
  for (int row = 1; row <= 25; ++row) {
    if (rig.fake.screen.RowText(row).rfind(kDiskFull, 0) == 0) {
      shown = true;
      EXPECT_EQ(rig.fake.screen.At(1, row).attribute, 9);
    }
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(FileExists(rig.dir / "NEWFILES.TXT"));
  EXPECT_TRUE(FileExists("/dev/full"));
  rig.ExpectBbsUnchanged();
}

// The disk fills up just as a write carrying a marker text reaches the listing.
class FillingFiles : public FilesWrapper {
 public:
  FillingFiles(Files& inner, std::string marker)
      : FilesWrapper(inner), marker_(std::move(marker)) {}
  DosError Create(std::string_view path, FileHandle& handle) override {
    DosError err = FilesWrapper::Create(path, handle);
    if (path == "NEWFILES.TXT") listing_ = handle;
    return err;
  }
  DosError Write(FileHandle handle, const void* data, std::size_t count) override {
    std::string_view bytes(static_cast<const char*>(data), count);
    if (handle != listing_) return FilesWrapper::Write(handle, data, count);
    if (!full_) {
      std::size_t at = bytes.find(marker_);
      if (at == std::string_view::npos) return FilesWrapper::Write(handle, data, count);
      // What comes before the marker still fits; the write as a whole fails all the same.
      if (at > 0) IgnoreError(FilesWrapper::Write(handle, data, at));
      full_ = true;
    }
    return kDosWriteFailed;
  }

 private:
  std::string marker_;
  FileHandle listing_ = kNoFile;
  bool full_ = false;
};

// An area whose file lines fill more than one of the listing's blocks.
BbsFixture BigArea() {
  BbsFixture bbs;
  bbs.dataDirectory = "DATA\\";
  FixtureArea big{"Big Area", "BIG"};
  std::vector<FixtureFile> files;
  const int count = static_cast<int>(TextWriter::kBlockSize / 40) + 1;
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(10000 + i).substr(1);
    files.push_back({"F" + n + ".ZIP", "Description of file number " + n, 1, 8, k061524});
  }
  big.files = files;
  bbs.areas = {big};
  return bbs;
}

TEST(ListingDiskFull, FullElsewhereIsTheIoStop) {
  struct Case {
    const char* what;
    bool bigArea;
    std::string marker;
    bool outOfSpace;
    bool scanComplete;  // every area was reached, so the missing files were created
  };
  const Case cases[] = {
      // The file lines of a large area fill the buffer, which goes out before any totals.
      {"file lines", true, "F0001.ZIP", false, false},
      // The grand total and the footer go out when the listing is closed.
      {"closing", false, "TOTAL of", false, true},
      {"footer", false, "Thanks for calling", false, true},
      // Within a totals block it is the out-of-space stop, after the block's first line.
      {"totals block", false, "TOTALS: ", true, false},
      {"totals block of a large area", true, "TOTALS: ", true, false},
  };
  for (const Case& c : cases) {
    for (bool sysOp : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (sysOp ? ", SysOp run" : ", caller"));
      ScanRig rig;
      rig.WriteBbs(c.bigArea ? BigArea() : StandardBbs());
      WriteFileBytes(rig.dir / "FOOTER.TXT", "Thanks for calling\r\n");
      rig.door.config.FooterPath = "FOOTER.TXT";
      FillingFiles filling(rig.fake.files, c.marker);
      rig.fake.Services().files = &filling;
      if (sysOp) {
        rig.SysOp("");
      } else {
        rig.CallerOnLine();
        rig.fake.fossil.CallerTypes("Q", 1000);
      }
      if (c.outOfSpace && !sysOp) {
        // The caller goes back to the BBS as from any other stop.
        EXPECT_THROW(AreaScan(rig.door), ProgramEnd) << c.what;
      } else {
        try {
          AreaScan(rig.door);
          ADD_FAILURE() << c.what << ": the I/O stop was expected";
        } catch (const IoStop& stop) {
          EXPECT_EQ(stop.errorNumber, DosNumber(kDosWriteFailed)) << c.what;
          EXPECT_EQ(stop.what, "NEWFILES.TXT") << c.what;
          EXPECT_EQ(stop.hint, sysOp ? "no space left on its drive" : "") << c.what;
        }
        EXPECT_EQ(rig.fake.fossil.sent.find(kDiskFull), std::string::npos) << c.what;
      }
      // A listing that could not be written whole is never left to be offered.
      EXPECT_FALSE(rig.ListingExists()) << c.what;
      rig.door.files.listing.Abandon();
      std::set<std::string> created;
      if (c.scanComplete) created.insert("MISSING.DIR");
      if (c.scanComplete && !sysOp) created.insert("MISSING.SCN");
      if (c.bigArea && !sysOp) created.insert("BIG.SCN");
      rig.ExpectBbsUnchanged(created);
    }
  }
}

}  // namespace
}  // namespace tovran
