// A SysOp run that cannot write its web page or JSON document: every write of a whole /S run
// failing in turn (the text listing's, the page's, the document's), and each new form failing
// to be made, ends as a failed write does and leaves the page and the document of the run
// before byte for byte, with nothing of the new ones beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/door_run.h"
#include "support/fault_files.h"

namespace tovran::testing {
namespace {

const std::string kOldPage = "<!DOCTYPE html><title>Yesterday's files</title>\n";
const std::string kOldJson = "{\"format\":\"tovran-listing\",\"version\":1,\"board\":\"old\"}\n";
const std::string kPage = "WWW\\FILES.HTM";
const std::string kJson = "WWW\\FILES.JSN";

// Enough files that the page and the document go to the disk in several writes each.
std::vector<FixtureFile> ManyFiles() {
  std::vector<FixtureFile> files;
  for (int i = 0; i < 9000; ++i) {
    const std::string n = std::to_string(i);
    files.push_back({"FILE" + n + ".ZIP", "|14File " + n + " ^1of the board & <its> \"words\"",
                     static_cast<std::int16_t>(i % 50), static_cast<std::uint16_t>(8 + i),
                     static_cast<std::uint16_t>(14000 + i % 400)});
  }
  return files;
}

// One /S run with both forms, call failAt of the door's files failing with a full disk's error
// (0: none), over the page and the document of a run before.
struct WebRun {
  std::unique_ptr<DoorRun> run = std::make_unique<DoorRun>();
  FaultFiles faults{run->fake.files};
  int exitCode = -1;

  // The door goes first: what it still holds open is closed through the fault files.
  ~WebRun() { run.reset(); }
  explicit WebRun(int failAt) {
    FixtureSet& f = run->fixture;
    FixtureArea area{"|12General Files", "GENERAL", "", ""};
    area.files = ManyFiles();
    area.scanFlags = std::string("\x01", 1);
    f.bbs.areas = {area};
    SysOpCfg s;
    s.bbsPath = f.config.bbsPath;
    s.archiveBase = "NEWFILES";
    s.archiverLine = "ZIP,zip -q";
    f.sysopConfig = s;
    run->fake.exec.archivers = {"zip"};
    run->args = {"/S", "--html", kPage, "--json", kJson};
    run->WriteFiles();
    std::filesystem::create_directory(run->dir / "WWW");
    WriteFileBytes(run->HostPath(kPage), kOldPage);
    WriteFileBytes(run->HostPath(kJson), kOldJson);
    faults.failAt = failAt;
    faults.failWith = kDosWriteFailed;
    run->fake.Services().files = &faults;
    exitCode = run->Run();
  }

  std::string Page() const { return ReadFileBytes(run->HostPath(kPage)); }
  std::string Json() const { return ReadFileBytes(run->HostPath(kJson)); }
  // What else is in the page's folder: a form half written, a spool.
  std::vector<std::string> LeftBeside() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(run->dir / "WWW")) {
      const std::string name = entry.path().filename().string();
      if (name != "FILES.HTM" && name != "FILES.JSN") names.push_back(name);
    }
    return names;
  }
};

bool IsForm(const FileCall& call) {
  return call.path.rfind("WWW\\", 0) == 0;
}

// A /S run given no date lists every file, and the document says so rather than naming the
// first day of the BBS's calendar.
TEST(WebForms, ASysOpRunWithoutADateAsksForAllDates) {
  WebRun clean(0);
  ASSERT_EQ(clean.exitCode, 0);
  const std::string json = clean.Json();
  EXPECT_NE(json.find("\"dateAsked\":\"all\""), std::string::npos) << json.substr(0, 300);
  EXPECT_EQ(json.find("1985-01-01"), std::string::npos);
}

TEST(WebFaults, EveryWriteOfASysOpRunFailingLeavesThePageBefore) {
  WebRun clean(0);
  ASSERT_EQ(clean.exitCode, 0);
  ASSERT_NE(clean.Page(), kOldPage);
  ASSERT_NE(clean.Page().find("FILE8999.ZIP"), std::string::npos);
  ASSERT_NE(clean.Json(), kOldJson);
  EXPECT_TRUE(clean.LeftBeside().empty());

  // The calls to fail: every write until the forms are put in their places, and the making
  // of each form's new file.
  std::vector<int> failing;
  int pageWrites = 0, jsonWrites = 0, listingWrites = 0;
  bool replaced = false;
  for (std::size_t i = 0; i < clean.faults.calls.size(); ++i) {
    const FileCall& call = clean.faults.calls[i];
    const int n = static_cast<int>(i + 1);
    replaced = replaced || call.op == FileOp::kReplace;
    if (replaced) {
      // Everything of the listing and the forms is written before either form is put in its
      // place; what comes after (the archiver's run) no longer touches them.
      EXPECT_FALSE(call.op == FileOp::kWrite && (IsForm(call) || call.path == "NEWFILES.TXT"))
          << "call " << n << " writes " << call.path << " after a form was put in place";
      continue;
    }
    if (call.op == FileOp::kWrite) {
      failing.push_back(n);
      pageWrites += call.path.rfind(kPage, 0) == 0;
      jsonWrites += call.path.rfind(kJson, 0) == 0;
      listingWrites += call.path == "NEWFILES.TXT";
    } else if (call.op == FileOp::kCreateNew && IsForm(call)) {
      failing.push_back(n);
    }
  }
  EXPECT_GE(pageWrites, 2);
  EXPECT_GE(jsonWrites, 2);
  EXPECT_GE(listingWrites, 2);
  // Everything is written before either form is put in its place.
  ASSERT_TRUE(replaced);

  for (int n : failing) {
    const FileCall& call = clean.faults.calls[static_cast<std::size_t>(n - 1)];
    SCOPED_TRACE("call " + std::to_string(n) + ": " + std::string(FileOpName(call.op)) + " " +
                 call.path);
    WebRun w(n);
    EXPECT_EQ(w.exitCode, DosNumber(kDosWriteFailed));
    EXPECT_EQ(w.Page(), kOldPage);
    EXPECT_EQ(w.Json(), kOldJson);
    EXPECT_EQ(w.LeftBeside(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tovran::testing
