// The scan against a board of the test's own behind the seam: what a board gives is listed
// as the board gives it, names wider than their column, sizes in kilobytes, extended lines
// asked for listed files only, and the access tests with a board's own count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards/renegade/renegade_board.h"
#include "door/listing_fixture.h"
#include "listing/area_scan.h"
#include "listing/board.h"
#include "util/dates.h"

namespace tovran {
namespace {

using namespace tovran::testing;

// Areas are built as plain data and given to a TestBoard, a ScanRig's door is pointed at that
// board, and AreaScan runs against it; the tests then compare the rig's listing and the board's
// counters. ReadArea picks the area that the access and file calls answer from, and ReadFile picks
// the file whose extended lines NextExtendedLine hands out, so calls must come in that order. The
// last test asks a RenegadeBoard for its name instead.
struct TestFile {
  BoardFile file;
  std::vector<std::string> extended;
};

struct TestArea {
  BoardArea area;
  std::vector<TestFile> files;
  std::vector<bool> access;  // each test's answer
};

// A board held in memory that counts what it is asked.
class TestBoard final : public Board {
 public:
  explicit TestBoard(std::vector<TestArea> areas) : areas_(std::move(areas)) {
    for (TestArea& area : areas_) {
      // The flag is derived from the lines, so a test cannot set one without the other.
      for (TestFile& file : area.files) file.file.extended = !file.extended.empty();
    }
  }
  ColorDialect Codes() const override { return ColorDialect::kRenegade; }
  std::string_view BoardName() override { return "Test board"; }
  bool NamesInColumn() const override { return false; }
  bool CodesKeepCase() const override { return true; }
  void StartPass() override {}
  void OpenAreas() override { read_ = 0; }
  bool AreasEnd() override { return read_ >= areas_.size(); }
  const BoardArea* ReadArea(std::int64_t k) override {
    area_ = &areas_[static_cast<std::size_t>(k)];
    // One past the area last read, not a count of reads: with three areas, reading index 2 makes
    // it 3 and AreasEnd turns true.
    read_ = static_cast<std::size_t>(k) + 1;
    return &area_->area;
  }
  void CloseAreas() override {}
  // With every area in the scan set, only dates, the present flag and access answers can keep a
  // file out of a listing.
  bool InScanSet(std::int32_t) override { return true; }
  int AccessTests() const override { return static_cast<int>(area_->access.size()); }
  std::string_view AccessProblem() const override { return {}; }
  bool Access(int test) override {
    ++accessAsked;
    return area_->access[static_cast<std::size_t>(test)];
  }
  std::int32_t OpenFiles() override { return static_cast<std::int32_t>(area_->files.size()); }
  const BoardFile& ReadFile(std::int32_t i) override {
    file_ = &area_->files[static_cast<std::size_t>(i)];
    line_ = 0;
    return file_->file;
  }
  bool NextExtendedLine(std::string_view& line) override {
    if (line_ == 0) extendedAskedFor.push_back(std::string(file_->file.name));
    if (line_ >= file_->extended.size()) return false;
    // The view points into the board's own string, so the board must outlive its use.
    line = file_->extended[line_++];
    return true;
  }
  void CloseFiles() override {}
  void LeaveFiles() noexcept override {}
  std::int32_t FindCaller(std::string_view, std::int32_t, UserRecord&) override { return 1; }
  void ReadCaller(std::int32_t, UserRecord&) override {}
  std::string_view UserBase() const override { return "users.dat"; }

  int accessAsked = 0;
  std::vector<std::string> extendedAskedFor;

 private:
  std::vector<TestArea> areas_;
  std::size_t read_ = 0;
  TestArea* area_ = nullptr;
  TestFile* file_ = nullptr;
  std::size_t line_ = 0;
};

BoardFile File(std::string_view name, std::string_view description, std::int32_t downloads,
               std::int32_t kilobytes, std::int32_t dayNumber) {
  BoardFile f;
  f.present = true;
  f.name = name;
  f.description = description;
  f.downloads = downloads;
  f.kilobytes = kilobytes;
  f.dayNumber = dayNumber;
  return f;
}

TEST(BoardSeam, TheScanListsWhatTheBoardGives) {
  // These two dates fall on either side of the 06/15/24 given to the rig below.
  const std::int32_t recent = DateToDayNumber("06/18/24");
  const std::int32_t old = DateToDayNumber("01/01/20");
  TestArea area{{"|09Long Names", "LONG", "S10"}, {}, {}};
  area.files.push_back({File("A_NAME_WIDER_THAN_TWELVE.tar.gz", "|12wide", 3, 20480, recent),
                        {"first ^1extra", "second"}});
  area.files.push_back({File("OLD.ZIP", "too old", 1, 1, old), {"never read"}});
  area.files.push_back({File("SHORT.ZIP", "short", 12, 7, recent), {}});
  // Left without the present flag that File sets, this entry must be neither listed nor asked for
  // its lines.
  BoardFile empty;
  area.files.push_back({empty, {"never read"}});
  TestBoard board({area});

  ScanRig rig;
  rig.SysOp("06/15/24");
  rig.door.board = &board;
  AreaScan(rig.door);

  const std::string listing = rig.Listing();
  // The 31-character name takes a line of its own and its figures follow after 13 spaces; the
  // color codes |12 and ^1 are gone from the text.
  const std::string lines = "A_NAME_WIDER_THAN_TWELVE.tar.gz\r\n" + std::string(13, ' ') +
                            "  3  20480k  wide\r\n" + std::string(25, ' ') + "first extra\r\n" +
                            std::string(25, ' ') + "second\r\n" + "SHORT.ZIP  12     7k  short\r\n";
  EXPECT_NE(listing.find("FILE AREA: (Long Names)"), std::string::npos) << listing;
  EXPECT_NE(listing.find(lines), std::string::npos) << listing;
  // 20480 + 7; the old file's 1k is not counted.
  EXPECT_NE(listing.find("20487k  in 2 file(s)"), std::string::npos) << listing;
  EXPECT_EQ(board.extendedAskedFor, std::vector<std::string>{"A_NAME_WIDER_THAN_TWELVE.tar.gz"});
  // A SysOp run asks no access test.
  EXPECT_EQ(board.accessAsked, 0);
}

TEST(BoardSeam, TheCallersAreaNeedsEveryAccessTestTheBoardHas) {
  struct Case {
    std::vector<bool> access;
    int asked;
    bool listed;
  };
  // The first refusal ends the asking: true, false, true stops at 2, and the third answer is never
  // fetched. An area with no tests is open to the caller.
  for (const Case& c : {Case{{}, 0, true}, Case{{true, true, true}, 3, true},
                        Case{{true, false, true}, 2, false}, Case{{false, true}, 1, false}}) {
    TestArea area{{"Area", "AREA", ""}, {}, c.access};
    area.files.push_back({File("ONE.ZIP", "one", 0, 1, DateToDayNumber("06/18/24")), {}});
    TestBoard board({area});
    // SysOp is not called on this rig, so the scan runs as a caller's and the access tests apply.
    ScanRig rig;
    rig.door.board = &board;
    // Board and rig live outside the try, so the checks below still run when the scan ends by an
    // exception.
    try {
      AreaScan(rig.door);
    } catch (const NewPass&) {
      // Nothing listed: the Rerun / Quit prompt read no key and went to a new pass.
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(board.accessAsked, c.asked) << c.access.size();
    EXPECT_EQ(rig.Listing().find("ONE.ZIP") != std::string::npos, c.listed) << c.access.size();
  }
}

// Renegade's board is named after the BBS's folder, whatever separators BbsPath uses.
TEST(BoardSeam, RenegadeNamesTheBoardAfterItsFolder) {
  struct Case {
    std::string_view bbsPath;
    std::string_view name;
  };
  const Case cases[] = {
      {"C:\\RG\\", "RG"},
      {"RG\\", "RG"},
      {"D:\\BBS\\NIGHT OWL\\", "NIGHT OWL"},
      {"/srv/bbs/Tovran/", "Tovran"},
      {"C:\\", ""},
      {"", ""},
      {"C:RG", "RG"},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    // Set before the board is built, so the result does not depend on when the board reads the
    // path.
    rig.door.config.BbsPath = c.bbsPath;
    RenegadeBoard board(rig.door);
    EXPECT_EQ(board.BoardName(), c.name) << c.bbsPath;
  }
}

}  // namespace
}  // namespace tovran
