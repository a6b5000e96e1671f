// The SysOp's call log (TOVRAN_LOG): one stamped line per event of a whole call, an I/O stop
// with the path it concerns, the ends of a call, and a log that cannot be written, which
// never changes what the door does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/call_log_file.h"
#include "support/caller_line.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

// Whether text matches pattern, where "9" stands for any digit and "+" for one or more digits.
bool MatchesDigits(std::string_view text, std::string_view pattern) {
  std::size_t t = 0;
  for (char p : pattern) {
    auto digit = [&] { return t < text.size() && text[t] >= '0' && text[t] <= '9'; };
    if (p == '9') {
      if (!digit()) return false;
      ++t;
    } else if (p == '+') {
      if (!digit()) return false;
      while (digit()) ++t;
    } else {
      if (t >= text.size() || text[t] != p) return false;
      ++t;
    }
  }
  return t == text.size();
}

// The events of a log, each line checked for its stamp ("2026-12-24 10:14:41 tovran[PID] ").
std::vector<std::string> Events(const std::string& log) {
  std::vector<std::string> events;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a log line without its line end";
      break;
    }
    std::string line = log.substr(at, end - at);
    std::size_t close = line.find("] ");
    if (close != std::string::npos &&
        MatchesDigits(line.substr(0, close + 2), "9999-99-99 99:99:99 tovran[+] ")) {
      events.push_back(line.substr(close + 2));
    } else {
      ADD_FAILURE() << "not a stamped line: " << line;
    }
    at = end + 1;
  }
  return events;
}

TEST(CallLog, LineFormat) {
  EXPECT_EQ(CallLogLine(2026, 1, 2, 3, 4, 5, 77, "call: X"),
            "2026-01-02 03:04:05 tovran[77] call: X\n");
  EXPECT_EQ(CallLogLine(1994, 12, 31, 23, 59, 9, 1, "two\r\nlines"),
            "1994-12-31 23:59:09 tovran[1] two  lines\n");
}

TEST(CallLog, AWholeCall) {
  TempDir dir;
  CapturedRun run =
      RunCaptured(std::string(TOVRAN_BUILD_DIR) + "/democall",
                  {std::string(TOVRAN_SOURCE_DIR) + "/examples/demo", dir / "demo", TOVRAN_BINARY},
                  "", {}, 90'000);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  std::vector<std::string> events = Events(ReadFileBytes(dir / "demo/calls.log"));
  ASSERT_EQ(events.size(), 7u);
  EXPECT_TRUE(MatchesDigits(
      events[0],
      "call: JOHN SMITH (users.dat record 1) on COM1 at 38400, line /dev/pts/+, carrier present"))
      << events[0];
  // The door's files as they are on disk, and each program with the arguments it got.
  const std::string door = std::filesystem::canonical(dir / "demo/C/DOORS/TOVRAN").string();
  EXPECT_EQ(events[1],
            "listing " + door + "/NEWFILES.TXT: 5 file(s), 321k, since 01/01/93, all areas");
  EXPECT_EQ(events[2], "archiver: /usr/bin/zip -j -q NEWFILES.ZIP NEWFILES.TXT, exit code 0");
  const auto zipSize = std::filesystem::file_size(dir / "demo/C/RECEIVED/NEWFILES.ZIP");
  EXPECT_EQ(events[3].rfind("archive " + door + "/NEWFILES.ZIP: " + std::to_string(zipSize) +
                                " bytes from a listing of ",
                            0),
            0u)
      << events[3];
  EXPECT_EQ(events[4], "protocol Zmodem: /usr/bin/sz NEWFILES.ZIP, exit code 0");
  EXPECT_EQ(events[5], "returned to the BBS");
  EXPECT_EQ(events[6], "end: exit code 0");
}

TEST(CallLog, AnIoStopWithItsPath) {
  TempDir dir;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  CapturedRun run = RunCaptured(TOVRAN_BINARY, {}, root, {{"TOVRAN_LOG", root + "/calls.log"}});
  EXPECT_EQ(run.exitCode, 2);
  std::vector<std::string> events = Events(ReadFileBytes(root + "/calls.log"));
  ASSERT_EQ(events.size(), 3u);
  // The check of the setup finds it first, and says what the door will do.
  EXPECT_EQ(events[0],
            "setup: tovran.cfg: Runtime error 2 (file not found): tovran.cfg; "
            "tovran.cfg is " +
                root +
                "/tovran.cfg here (relative to the door's current folder): the door "
                "stops there, before the caller sees anything, with exit code 2");
  EXPECT_EQ(events[1], "I/O stop: Runtime error 2 (file not found): tovran.cfg; tovran.cfg is " +
                           root + "/tovran.cfg here (relative to the door's current folder)");
  EXPECT_EQ(events[2], "end: exit code 2");
}

TEST(CallLog, ACallerHangingUp) {
  TempDir dir;
  FixtureSet set = CallerFixture();
  WriteFixtureSet(set, dir.path());
  PtyPair pty;
  std::map<std::string, std::string> settings = DriveSettings(set, dir.path());
  settings["TOVRAN_COM1"] = pty.slavePath();
  settings["TOVRAN_LOG"] = dir / "calls.log";
  DoorProcess door(TOVRAN_BINARY, dir.path(), settings);
  ASSERT_NE(pty.ReadUntil("uit to BBS :").find("uit to BBS :"), std::string::npos) << door.Log();
  pty.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
  std::vector<std::string> events = Events(ReadFileBytes(dir / "calls.log"));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1], "closed down: carrier lost");
  EXPECT_EQ(events[2], "end: exit code 0");
}

// Every file under dir with a hash of its bytes.
std::map<std::string, std::size_t> FilesUnder(const std::string& dir) {
  std::map<std::string, std::size_t> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[entry.path().string()] = std::hash<std::string>{}(ReadFileBytes(entry.path()));
  }
  return files;
}

// The SysOp's listing of the default caller's board (no compression), in root.
void WriteSysOpBoard(const std::string& root) {
  FixtureSet set = CallerFixture();
  set.drop.portLine = "COM0";
  SysOpCfg sysop;
  sysop.bbsPath = "RG\\";
  set.sysopConfig = sysop;
  WriteFixtureSet(set, root);
}

const std::map<std::string, std::string> kNoLine{{"TOVRAN_COM1", ""}, {"TOVRAN_DRIVE_C", ""}};

// A log that cannot be written, or that is not a plain file of its own at its path: the run is
// what it is without a log, the SysOp is told once, and no file of the BBS changes. A link at
// the path is never followed, a FIFO never waited for.
TEST(CallLog, ALogThatIsNotAFileOfItsOwnIsOffAndNeverStopsTheDoor) {
  enum Make { kNothing, kLinkToUsers, kDanglingLink, kHardLinkToUsers, kFifo, kFolder };
  const struct {
    const char* log;  // "DIR" stands for the board's folder
    Make make;
    const char* reason;
  } kCases[] = {
      {"DIR/missing/calls.log", kNothing, "No such file or directory"},
      {"DIR/calls.log", kLinkToUsers, "a symbolic link to DIR/RG/DATA/users.dat"},
      {"DIR/calls.log", kDanglingLink, "a symbolic link to DIR/planted.dat, which is not there"},
      {"DIR/calls.log", kHardLinkToUsers, "a file with 2 names (hard links)"},
      {"DIR/calls.log", kFifo, "a FIFO nobody reads"},
      {"DIR/calls.log", kFolder, "Is a directory"},
      {"/dev/full", kNothing, "not a regular file"},
      {"/dev/null", kNothing, "not a regular file"},
  };
  for (const auto& c : kCases) {
    TempDir without, dir;
    const std::string root = std::filesystem::canonical(dir.path()).string();
    std::string log = c.log;
    if (log.rfind("DIR", 0) == 0) log = root + log.substr(3);
    WriteSysOpBoard(without.path());
    WriteSysOpBoard(root);
    switch (c.make) {
      case kLinkToUsers:
        std::filesystem::create_symlink(root + "/RG/DATA/users.dat", log);
        break;
      case kDanglingLink:
        std::filesystem::create_symlink(root + "/planted.dat", log);
        break;
      case kHardLinkToUsers:
        std::filesystem::create_hard_link(root + "/RG/DATA/users.dat", log);
        break;
      case kFifo:
        ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
        break;
      case kFolder:
        std::filesystem::create_directory(log);
        break;
      case kNothing:
        break;
    }
    const std::map<std::string, std::size_t> board = FilesUnder(root + "/RG");
    CapturedRun plain = RunCaptured(TOVRAN_BINARY, {"/S"}, without.path(), kNoLine);
    std::map<std::string, std::string> settings = kNoLine;
    settings["TOVRAN_LOG"] = log;
    CapturedRun with = RunCaptured(TOVRAN_BINARY, {"/S"}, root, settings, 5'000);
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(with.exitCode, plain.exitCode) << log << ": " << with.err;
    std::string reason = c.reason;
    if (std::size_t at = reason.find("DIR"); at != std::string::npos) reason.replace(at, 3, root);
    const std::string told =
        "tovran: TOVRAN_LOG " + log + ": " + reason + "; running without the call log\n";
    EXPECT_EQ(with.err, told + plain.err) << log;
    // A check of the setup names a link or a file of other names at the log's path.
    if (c.make == kLinkToUsers || c.make == kDanglingLink || c.make == kHardLinkToUsers) {
      CapturedRun check = RunCaptured(TOVRAN_BINARY, {"--check", "/S"}, root, settings);
      EXPECT_NE(check.out.find("TOVRAN_LOG: " + reason +
                               ", not a file of the door's own: the door runs without the call "
                               "log\n"),
                std::string::npos)
          << log << "\n"
          << check.out;
    }
    EXPECT_EQ(FilesUnder(root + "/RG"), board) << log << ": a file of the BBS changed";
    EXPECT_FALSE(std::filesystem::exists(root + "/planted.dat")) << log;
    EXPECT_TRUE(std::filesystem::exists(root + "/NEWFILES.TXT")) << log << ": the run went on";
  }
}

// A log on a disk with no room left: told once, and the run is the same as without a log. The
// full disk is a tiny file system of a mount namespace of the test's own, where the system
// lets the test make one.
TEST(CallLog, ALogOnAFullDiskIsOffAndNeverStopsTheDoor) {
  TempDir dir, disk, report;
  const std::string root = std::filesystem::canonical(dir.path()).string();
  const std::string mount = std::filesystem::canonical(disk.path()).string();
  WriteSysOpBoard(root);
  const std::map<std::string, std::size_t> board = FilesUnder(root + "/RG");
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=4k") != 0)
      ::_exit(77);
    // Every block taken.
    int filler = ::open((mount + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    char block[512] = {};
    while (filler >= 0 && ::write(filler, block, sizeof block) > 0) {
    }
    std::map<std::string, std::string> settings = kNoLine;
    settings["TOVRAN_LOG"] = mount + "/calls.log";
    CapturedRun run = RunCaptured(TOVRAN_BINARY, {"/S"}, root, settings, 5'000);
    WriteFileBytes(report / "err", run.err);
    ::_exit(run.exitCode == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace to make a full disk in";
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFileBytes(report / "err");
  EXPECT_EQ(ReadFileBytes(report / "err"), "tovran: TOVRAN_LOG " + mount +
                                               "/calls.log: No space left on device; running "
                                               "without the call log\n");
  EXPECT_EQ(FilesUnder(root + "/RG"), board);
}

}  // namespace
}  // namespace tovran
