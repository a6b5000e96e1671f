// The fault walk: every file operation of a whole caller run and a whole SysOp run is made to
// fail in turn, with each of a few DOS errors, and every run must end the way the door's rules
// for that file say: the run-time I/O stop with the error's number, an optional file left out,
// or the out-of-space stop; never a crash, never a changed BBS file, and nothing left behind
// that the run's end deletes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/door_run.h"
#include "support/fault_files.h"
#include "support/text_pieces.h"

namespace tovran::testing {
namespace {

const std::string kDiskFullText = "TOVRAN Error: The BBS Drive has run out of Space!!!";
const DosError kWalkErrors[] = {kDosFileNotFound, kDosPathNotFound, kDosAccessDenied,
                                kDosReadPastEnd, kDosWriteFailed};
constexpr int kExitSwapFileLost = 254;

// Lines of the header and the footer, long enough that the listing's first blocks go to the
// disk while the header is still being copied.
std::string HeaderText() {
  std::string text;
  for (int i = 1; i <= 70; ++i) {
    text += "Header line " + std::to_string(i) + std::string(60, '.') + "\r\n";
  }
  return text;
}
const std::string kFooterText = "Thanks for calling\r\nSee you soon\r\n";

// The board both runs list: an area with files and an extended description, and an area whose
// .DIR and .SCN files are not there yet (the door creates them empty).
void SetUpBoard(DoorRun& run, bool sysop) {
  FixtureSet& f = run.fixture;
  FixtureArea general{"General Files", "GENERAL", "", ""};
  general.files = std::vector<FixtureFile>{
      {"README.TXT", "Read this first", 5, 12, 14410},
      {"TOOLS.ZIP", "Handy tools", 12, 100, 14411, 0},
      {"OLD.ARJ", "An old one", 1, 80, 14000},
  };
  general.scanFlags = std::string("\x01", 1);
  FixtureArea fresh{"New Area", "NEWAREA", "", ""};
  fresh.files = std::nullopt;
  fresh.scanFlags = std::nullopt;
  FixtureArea more{"More Files", "MORE", "", ""};
  more.files = std::vector<FixtureFile>{{"GAME.ZIP", "A game", 0, 400, 14400}};
  more.scanFlags = std::string("\x01", 1);
  f.bbs.areas = {general, fresh, more};
  f.bbs.extended.push_back({{"First extra line", "Second extra line", "", ""}});
  f.config.headerPath = "HEADER.TXT";
  f.config.footerPath = "FOOTER.TXT";
  f.config.autoQuit = "AUTOQUIT";
  if (sysop) {
    SysOpCfg s;
    s.bbsPath = f.config.bbsPath;
    s.headerPath = "HEADER.TXT";
    s.footerPath = "FOOTER.TXT";
    s.archiveBase = "NEWFILES";
    s.archiverLine = "ZIP,zip -q";
    f.sysopConfig = s;
    run.args = {"/S"};
  }
  run.fake.exec.archivers = {"zip"};
  run.WriteFiles();
  WriteFileBytes(run.dir / "HEADER.TXT", HeaderText());
  WriteFileBytes(run.dir / "FOOTER.TXT", kFooterText);
  if (!sysop) {
    // Through the menus with Enter, then the one archiver and the one protocol; a "Q" comes
    // long after for a stop that asks for one.
    run.CallerTypes("M\r\r", 2000);
    run.CallerTypes("Q", 30000);
  }
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), root).string()] = ReadFileBytes(entry.path());
    }
  }
  return files;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// What a run came to.
struct Outcome {
  enum Kind { kCompleted, kIoStop, kDiskFull, kOtherExit, kThrew } kind = kCompleted;
  int exitCode = 0;
  std::string detail;  // for a failure message
};

// One run of a scenario with call failAt failing with error (0: none).
struct WalkRun {
  std::unique_ptr<DoorRun> run = std::make_unique<DoorRun>();
  FaultFiles faults{run->fake.files};
  std::map<std::string, std::string> before;
  Outcome outcome;
  std::string archiveAtTransfer;  // the archive as the protocol found it

  // The door goes first: what it still holds open is closed through the fault files.
  ~WalkRun() { run.reset(); }
  WalkRun(bool sysop, int failAt, DosError error) {
    SetUpBoard(*run, sysop);
    before = Snapshot(run->dir.path());
    faults.failAt = failAt;
    faults.failWith = error;
    run->fake.Services().files = &faults;
    run->fake.exec.whileRunning = [this](const ExecCall& call) {
      if (call.program.find("sz") == 0)
        archiveAtTransfer = ReadFileBytes(run->dir / "NEWFILES.ZIP");
    };
    try {
      outcome.exitCode = run->Run();
    } catch (const std::exception& e) {
      outcome.kind = Outcome::kThrew;
      outcome.detail = e.what();
      return;
    } catch (...) {
      outcome.kind = Outcome::kThrew;
      outcome.detail = "unknown exception";
      return;
    }
    bool ioStopLine = false;
    bool diskFull = false;
    for (const auto& w : run->screen.writes) {
      ioStopLine = ioStopLine || w.text.rfind("Runtime error ", 0) == 0;
      diskFull = diskFull || w.text.find(kDiskFullText) != std::string::npos;
    }
    if (ioStopLine) {
      outcome.kind = Outcome::kIoStop;
    } else if (diskFull) {
      outcome.kind = Outcome::kDiskFull;
    } else if (outcome.exitCode == 0) {
      outcome.kind = Outcome::kCompleted;
    } else {
      outcome.kind = Outcome::kOtherExit;
    }
  }
};

// The kinds of file a run touches, by name.
enum class FileKind {
  kRequired,
  kListing,
  kArchive,
  kSwap,
  kOptionalText,
  kExtended,
  kFileBases,
  kScanFlags,
  kFileList,
  kOther
};

// A DOS path's file name, upper case.
std::string NameOf(const std::string& dosPath) {
  std::string name = Upper(dosPath);
  if (std::size_t cut = name.find_last_of("\\/:"); cut != std::string::npos) name.erase(0, cut + 1);
  return name;
}

FileKind KindOf(const std::string& dosPath) {
  const std::string name = NameOf(dosPath);
  if (name == "TOVRAN.CFG" || name == "TOVRANNO.CFG" || name == "DORINFO1.DEF" ||
      name == "RENEGADE.DAT" || name == "USERS.DAT")
    return FileKind::kRequired;
  if (name == "NEWFILES.TXT") return FileKind::kListing;
  if (name == "NEWFILES.ZIP") return FileKind::kArchive;
  if (name == "SWAP.$$$") return FileKind::kSwap;
  if (name == "HEADER.TXT" || name == "FOOTER.TXT") return FileKind::kOptionalText;
  if (name == "EXTENDED.DAT") return FileKind::kExtended;
  if (name == "FBASES.DAT") return FileKind::kFileBases;
  if (EndsWith(name, ".SCN")) return FileKind::kScanFlags;
  if (EndsWith(name, ".DIR")) return FileKind::kFileList;
  return FileKind::kOther;
}

// Where the area totals blocks lie in a whole listing: from the "-" line before "TOTALS: " to
// the end of the three empty lines after the "=" line.
std::vector<std::pair<std::int64_t, std::int64_t>> TotalsBlocks(const std::string& listing) {
  std::vector<std::int64_t> starts;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find("\r\n", at);
    if (end == std::string::npos) end = listing.size();
    starts.push_back(static_cast<std::int64_t>(at));
    lines.push_back(listing.substr(at, end - at));
    at = end + 2;
  }
  starts.push_back(static_cast<std::int64_t>(listing.size()));
  std::vector<std::pair<std::int64_t, std::int64_t>> blocks;
  for (std::size_t i = 0; i + 5 < lines.size(); ++i) {
    if (lines[i] == std::string(79, '-') && lines[i + 1].rfind("TOTALS: ", 0) == 0) {
      blocks.push_back({starts[i], starts[i + 6]});
    }
  }
  return blocks;
}

// The out-of-space stop of a SysOp run ends as the normal way out does, with exit code 0;
// when this is set it ends instead through the I/O stop with error 101, whatever the error of
// the write was, so that a script sees the failure.
constexpr bool kSysOpOutOfSpaceIsIoStop = true;
// The run-time I/O stop deletes nothing: a listing it interrupts stays as far as it was
// written, and must be the start of the whole listing. When this is set such a listing must
// be gone.
constexpr bool kIoStopDeletesHalfListing = true;

// What the door's rules say a failure of this call ends in.
struct Expected {
  Outcome::Kind kind = Outcome::kCompleted;
  int exitCode = 0;
  std::string rule;
};

// archiveMade: the call comes after the archiver has made the archive; listingLocked: after
// the listing's lock was taken.
Expected ExpectedFor(const FileCall& call, DosError error, bool sysop, bool archiveMade,
                     bool listingLocked,
                     const std::vector<std::pair<std::int64_t, std::int64_t>>& totals) {
  const Expected ioStop{Outcome::kIoStop, DosNumber(error), "I/O stop"};
  const Expected goesOn{Outcome::kCompleted, 0, "left out, the run goes on"};
  // The locks on the listing and the archive are let go by the closing of every file, which
  // heeds no error.
  if (call.op == FileOp::kClose && call.openedBy == FileOp::kLock)
    return {Outcome::kCompleted, 0, "lock let go, error ignored"};
  switch (KindOf(call.path)) {
    case FileKind::kRequired:
      return ioStop;
    case FileKind::kListing:
      if (call.op == FileOp::kErase) return {Outcome::kCompleted, 0, "erase error ignored"};
      // Before the lock the door only looks whether a listing is there already (the lock
      // makes one that is not, and only that one is the pass's to erase after a failure).
      if (!listingLocked && (call.op == FileOp::kOpen || call.op == FileOp::kClose))
        return {Outcome::kCompleted, 0, "looked for before the lock"};
      if (call.op == FileOp::kWrite && call.openedBy == FileOp::kCreate) {
        std::int64_t end = call.written + static_cast<std::int64_t>(call.count);
        for (auto [from, to] : totals) {
          if (end > from && end <= to)
            return sysop && kSysOpOutOfSpaceIsIoStop
                       ? Expected{Outcome::kIoStop, DosNumber(kDosWriteFailed), "out-of-space stop"}
                       : Expected{Outcome::kDiskFull, 0, "out-of-space stop"};
        }
      }
      return ioStop;
    case FileKind::kArchive:
      // Before the archiver makes it an old archive is erased, so that the one sent is this
      // run's: only a missing one is no error there. At the run's end errors are ignored.
      if (call.op == FileOp::kErase && archiveMade)
        return {Outcome::kCompleted, 0, "erase error ignored"};
      if (call.op == FileOp::kErase)
        return error == kDosFileNotFound || error == kDosPathNotFound
                   ? Expected{Outcome::kCompleted, 0, "no old archive to erase"}
                   : ioStop;
      // The archive is locked only when it is there.
      if (call.op == FileOp::kLock && error == kDosFileNotFound)
        return {Outcome::kCompleted, 0, "no archive to lock"};
      return ioStop;
    case FileKind::kSwap:
      // Reading the image back is the only step the door cannot do without.
      if (call.op == FileOp::kRead || (call.op == FileOp::kSeek && call.written > 0))
        return {Outcome::kOtherExit, kExitSwapFileLost, "image lost: exit 254"};
      return {Outcome::kCompleted, 0, "child run without the swap file"};
    case FileKind::kOptionalText:
    case FileKind::kExtended:
      return goesOn;
    case FileKind::kFileBases:
      if (call.op == FileOp::kSeek || call.op == FileOp::kRead)
        return {Outcome::kCompleted, 0, "record read error cleared"};
      return ioStop;
    case FileKind::kScanFlags:
    case FileKind::kFileList:
      if (call.op == FileOp::kOpen && error == kDosFileNotFound)
        return {Outcome::kCompleted, 0, "missing file created empty"};
      if (call.op == FileOp::kSeek || call.op == FileOp::kRead)
        return {Outcome::kCompleted, 0, "record read error cleared"};
      return ioStop;
    case FileKind::kOther:
      break;
  }
  return {Outcome::kThrew, 0, "a file the door has no business with"};
}

// Where the program does otherwise than the rules, and why that is kept. Each is named in the
// walk's table.
struct Deviation {
  std::string_view name;  // the file's name, upper case
  FileOp op;
  Expected instead;
};
const Deviation kDeviations[] = {
    // Files the door only reads are closed without a look at the result: FBASES.dat after the
    // last area, and a text file whose last line needed came before its end; nothing of them
    // can be lost.
    {"FBASES.DAT",
     FileOp::kClose,
     {Outcome::kCompleted, 0, "close of a file only read: not checked"}},
    {"TOVRAN.CFG",
     FileOp::kClose,
     {Outcome::kCompleted, 0, "close of a file only read: not checked"}},
    {"TOVRANNO.CFG",
     FileOp::kClose,
     {Outcome::kCompleted, 0, "close of a file only read: not checked"}},
    {"DORINFO1.DEF",
     FileOp::kClose,
     {Outcome::kCompleted, 0, "close of a file only read: not checked"}},
};

Expected Deviated(const FileCall& call, Expected expected) {
  if (expected.kind != Outcome::kIoStop) return expected;
  const std::string name = NameOf(call.path);
  for (const Deviation& d : kDeviations) {
    if (d.name == name && d.op == call.op) return d.instead;
  }
  return expected;
}

std::string_view KindText(Outcome::Kind kind) {
  switch (kind) {
    case Outcome::kCompleted:
      return "completed";
    case Outcome::kIoStop:
      return "I/O stop";
    case Outcome::kDiskFull:
      return "out of space";
    case Outcome::kOtherExit:
      return "other exit";
    case Outcome::kThrew:
      return "threw";
  }
  return "?";
}

// The clean run of a scenario: its calls, its listing and its archive.
struct CleanRun {
  std::vector<FileCall> calls;
  std::string listing;
  std::string archive;
};

CleanRun RunClean(bool sysop) {
  WalkRun clean(sysop, 0, kDosOk);
  EXPECT_EQ(clean.outcome.kind, Outcome::kCompleted) << clean.outcome.detail;
  EXPECT_EQ(clean.outcome.exitCode, 0);
  CleanRun result;
  result.calls = clean.faults.calls;
  result.archive = sysop ? ReadFileBytes(clean.run->dir / "NEWFILES.ZIP") : clean.archiveAtTransfer;
  const std::string prefix = "FAKEARC:";
  EXPECT_EQ(result.archive.rfind(prefix, 0), 0u);
  result.listing = result.archive.substr(std::min(prefix.size(), result.archive.size()));
  return result;
}

// Checks one faulted run against what was expected; returns a description of what was wrong,
// empty when all is well.
std::string Judge(WalkRun& w, const FileCall& call, const Expected& expected, DosError error,
                  bool sysop, const CleanRun& clean) {
  std::ostringstream wrong;
  const Outcome& o = w.outcome;
  if (o.kind != expected.kind) {
    wrong << "ended as " << KindText(o.kind) << " (exit " << o.exitCode << ") " << o.detail
          << ", expected " << KindText(expected.kind) << "; ";
  } else if (o.exitCode != expected.exitCode) {
    wrong << "exit code " << o.exitCode << ", expected " << expected.exitCode << "; ";
  }
  if (o.kind == Outcome::kThrew) return wrong.str();

  const FileKind failedKind = KindOf(call.path);
  const bool eraseFailed = call.op == FileOp::kErase;
  auto after = Snapshot(w.run->dir.path());
  // The BBS's files, the configuration and the texts are as they were; a file the door was
  // told is missing has been made anew, empty.
  for (const auto& [name, bytes] : w.before) {
    auto it = after.find(name);
    const bool toldMissing =
        (failedKind == FileKind::kScanFlags || failedKind == FileKind::kFileList) &&
        call.op == FileOp::kOpen && error == kDosFileNotFound &&
        Upper(name) == Upper(w.run->HostPath(call.path).substr(w.run->dir.path().size() + 1));
    if (toldMissing) {
      if (it == after.end() || !it->second.empty()) wrong << name << " not made anew empty; ";
      continue;
    }
    if (it == after.end()) {
      wrong << name << " gone; ";
    } else if (it->second != bytes) {
      wrong << name << " changed; ";
    }
  }
  // What the run made and what it must have taken away again.
  for (const auto& [name, bytes] : after) {
    if (w.before.count(name) != 0) continue;
    switch (KindOf(name)) {
      case FileKind::kScanFlags:
      case FileKind::kFileList:
        // Only the area whose files are missing gets them, empty.
        if (!bytes.empty()) wrong << name << " made with contents; ";
        if (name != "RG/DATA/NEWAREA.DIR" && name != "RG/DATA/NEWAREA.SCN")
          wrong << name << " made; ";
        break;
      case FileKind::kListing: {
        const bool whole = bytes == clean.listing;
        const bool started = clean.listing.compare(0, bytes.size(), bytes) == 0 &&
                             bytes.size() <= clean.listing.size();
        if (o.kind == Outcome::kIoStop || o.kind == Outcome::kOtherExit) {
          if (!whole && (kIoStopDeletesHalfListing || !started))
            wrong << "a listing that is not whole left; ";
        } else if (!(eraseFailed && failedKind == FileKind::kListing && whole)) {
          wrong << "listing left after " << KindText(o.kind) << "; ";
        }
        break;
      }
      case FileKind::kArchive:
        if (o.kind == Outcome::kCompleted && sysop) break;
        if (o.kind == Outcome::kIoStop || o.kind == Outcome::kOtherExit) break;
        if (eraseFailed && failedKind == FileKind::kArchive) break;
        wrong << "archive left after " << KindText(o.kind) << "; ";
        break;
      case FileKind::kSwap:
        if (o.kind == Outcome::kOtherExit && o.exitCode == kExitSwapFileLost) break;
        if (eraseFailed && failedKind == FileKind::kSwap) break;
        wrong << "swap file left; ";
        break;
      default:
        wrong << name << " made; ";
        break;
    }
  }
  if (o.kind == Outcome::kIoStop) {
    std::string line = "Runtime error " + std::to_string(o.exitCode) + " ";
    bool named = false;
    for (const auto& wr : w.run->screen.writes) named = named || wr.text.rfind(line, 0) == 0;
    if (!named) wrong << "no error line for " << error << "; ";
  }
  if (o.kind == Outcome::kCompleted) {
    if (sysop) {
      auto it = after.find("NEWFILES.ZIP");
      if (it == after.end()) wrong << "no archive at the end; ";
    } else if (w.archiveAtTransfer.empty()) {
      wrong << "nothing sent; ";
    }
    const std::string& archive = sysop ? after["NEWFILES.ZIP"] : w.archiveAtTransfer;
    // With only the swap file or an erase failing, the caller gets exactly the clean listing.
    if ((failedKind == FileKind::kSwap || eraseFailed) && archive != clean.archive)
      wrong << "the archive differs from the clean run's; ";
    std::istringstream lines(archive);
    for (std::string l; std::getline(lines, l);) {
      if (l.size() > 81) wrong << "a listing line over 80 characters; ";
    }
  }
  return wrong.str();
}

void Walk(bool sysop) {
  const CleanRun clean = RunClean(sysop);
  ASSERT_FALSE(clean.listing.empty());
  const auto totals = TotalsBlocks(clean.listing);
  ASSERT_EQ(totals.size(), 4u);  // three areas and the one after the last
  const bool printTable = std::getenv("TOVRAN_WALK_TABLE") != nullptr;
  std::map<std::string, std::map<std::string, int>> table;  // "file op" -> outcome -> count
  const int count = static_cast<int>(clean.calls.size());
  bool archiveMade = false;  // the archive has been measured: the archiver made it
  bool listingLocked = false;
  for (int n = 1; n <= count; ++n) {
    const FileCall& call = clean.calls[n - 1];
    if (KindOf(call.path) == FileKind::kArchive && call.op == FileOp::kSize) archiveMade = true;
    if (KindOf(call.path) == FileKind::kListing && call.op == FileOp::kLock) listingLocked = true;
    for (DosError error : kWalkErrors) {
      Expected expected =
          Deviated(call, ExpectedFor(call, error, sysop, archiveMade, listingLocked, totals));
      WalkRun w(sysop, n, error);
      std::string wrong = Judge(w, call, expected, error, sysop, clean);
      EXPECT_EQ(wrong, "") << (sysop ? "SysOp" : "caller") << " run, call " << n << " ("
                           << FileOpName(call.op) << " " << call.path << ") failing with " << error
                           << ", rule: " << expected.rule;
      std::string key = call.path + " " + std::string(FileOpName(call.op));
      std::string rule = expected.rule;
      const std::string listing = w.run->dir / "NEWFILES.TXT";
      if (FileExists(listing)) {
        rule +=
            ReadFileBytes(listing) == clean.listing ? " (listing left)" : " (half listing left)";
      }
      if (FileExists(w.run->dir / "SWAP.$$$")) rule += " (swap file left)";
      table[key][rule + (wrong.empty() ? "" : " [WRONG]")] += 1;
    }
  }
  if (printTable) {
    std::printf("%s run: %d calls x %zu errors\n", sysop ? "SysOp" : "caller", count,
                std::size(kWalkErrors));
    for (const auto& [key, outcomes] : table) {
      for (const auto& [rule, times] : outcomes)
        std::printf("| %s | %s | %d |\n", key.c_str(), rule.c_str(), times);
    }
  }
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// An area whose FBASES.dat record cannot be read is left out, and only that one: whichever read
// of FBASES.dat fails (one record's, or a block's that begins with it), every other area is
// listed once, and nothing is made for the lost one.
TEST(FaultWalk, AnUnreadableAreaRecordIsLeftOut) {
  const CleanRun clean = RunClean(true);
  std::vector<int> reads;  // call numbers of the FBASES.dat reads
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    if (clean.calls[i].op == FileOp::kRead && KindOf(clean.calls[i].path) == FileKind::kFileBases)
      reads.push_back(static_cast<int>(i + 1));
  }
  ASSERT_FALSE(reads.empty());
  const char* titles[] = {"FILE AREA: (General Files)", "FILE AREA: (New Area)",
                          "FILE AREA: (More Files)"};
  for (std::size_t r = 0; r < reads.size(); ++r) {
    SCOPED_TRACE(r);
    WalkRun w(true, reads[r], kDosReadPastEnd);
    ASSERT_EQ(w.outcome.kind, Outcome::kCompleted) << w.outcome.detail;
    const std::string archive = ReadFileBytes(w.run->dir / "NEWFILES.ZIP");
    int listed = 0;
    for (const char* title : titles) {
      EXPECT_LE(CountOf(archive, title), 1) << title;
      listed += CountOf(archive, title);
    }
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(CountOf(archive, "TOTALS: "), listed + 1);
    // The first read is the first area's.
    if (r == 0) {
      EXPECT_EQ(CountOf(archive, titles[0]), 0);
    }
    EXPECT_FALSE(FileExists(w.run->dir / "RG/DATA/.DIR"));
    EXPECT_EQ(FileExists(w.run->dir / "RG/DATA/NEWAREA.DIR"), CountOf(archive, titles[1]) == 1);
  }
}

TEST(FaultWalk, EveryFileOperationOfACallerRun) {
  Walk(false);
}
TEST(FaultWalk, EveryFileOperationOfASysOpRun) {
  Walk(true);
}

}  // namespace
}  // namespace tovran::testing
