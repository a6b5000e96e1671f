// The built door against a hostile or unlucky board: FIFOs and devices where data files
// belong, a caller line that never stops sending, a caller who hangs up while the listing is
// made, two nodes given the same listing, and a read-only file where the door's own go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "door/door_texts.h"
#include "support/caller_line.h"
#include "support/captured_run.h"

namespace tovran::testing {
namespace {

namespace fs = std::filesystem;

// A BBS in a temporary folder and the caller's pseudo-terminal as COM1.
struct Node {
  explicit Node(const std::string& folder, const FixtureSet& set) : dir(folder), fixture(set) {}

  void Start() {
    std::map<std::string, std::string> settings = DriveSettings(fixture, dir);
    settings["TOVRAN_COM1"] = pty.slavePath();
    door = std::make_unique<DoorProcess>(TOVRAN_BINARY, dir, settings);
  }

  // Answers up to the listing: Make, All files, All areas.
  void AnswerUpToTheListing() {
    std::string opening = ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt();
    ASSERT_EQ(pty.ReadBytes(opening.size()), opening) << door->Log();
    pty.Type("M");
    std::string toDate = Echo("Make Filelist\r\n") + AnsiDatePrompt();
    ASSERT_EQ(pty.ReadBytes(toDate.size()), toDate);
    pty.Type("A");
    std::string toArea = Echo("All Files\r\n") + "\r\n" + AnsiAreaPrompt();
    ASSERT_EQ(pty.ReadBytes(toArea.size()), toArea);
    pty.Type("A");
  }

  std::string dir;
  FixtureSet fixture;
  PtyPair pty;
  std::unique_ptr<DoorProcess> door;
};

bool PassFilesLeft(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("NEWFILES", 0) == 0) return true;
  }
  return false;
}

// A FIFO or a device where the board keeps a file the door must read: the open neither
// blocks nor reads the device, and the run ends as for a file that cannot be opened.
TEST(HostileBoard, FifosAndDevicesAreNotData) {
  struct Case {
    const char* dosPath;
    bool fifo;  // else a link to /dev/zero
  };
  const Case cases[] = {
      {"RG\\renegade.dat", true}, {"DORINFO1.DEF", true},         {"RG\\DATA\\users.dat", true},
      {"tovran.cfg", true},       {"RG\\DATA\\users.dat", false}, {"RG\\renegade.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dosPath) + (c.fifo ? " as a FIFO" : " as /dev/zero"));
    TempDir dir;
    Node node(dir.path(), CallerFixture());
    WriteFixtureSet(node.fixture, dir.path());
    std::string host = HostPathUnder(dir.path(), c.dosPath);
    fs::remove(host);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(host.c_str(), 0644), 0);
    } else {
      ASSERT_EQ(::symlink("/dev/zero", host.c_str()), 0);
    }
    node.Start();
    std::optional<int> code = node.door->WaitForExit();
    ASSERT_TRUE(code.has_value()) << "the door is held by the open";
    EXPECT_EQ(*code, 5) << node.door->Log();
    EXPECT_NE(node.door->Log().find("Runtime error 5"), std::string::npos) << node.door->Log();
    EXPECT_NE(node.door->Log().find(c.dosPath), std::string::npos) << node.door->Log();
  }
}

// A caller line that sends without pause, from before the door opens it: the door gets
// through clearing it, and a request to stop ends the run at once.
TEST(HostileBoard, AFloodingLineStillHearsTheStopRequest) {
  TempDir dir;
  Node node(dir.path(), CallerFixture());
  WriteFixtureSet(node.fixture, dir.path());
  int slave = ::open(node.pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    const std::string bytes(4096, 'x');
    int master = node.pty.master();
    while (!stop) {
      if (::write(master, bytes.data(), bytes.size()) < 0) {
        if (errno != EAGAIN && errno != EINTR) break;
      }
      // What the door sends is read and dropped, so it is never held by a full line.
      char sink[4096];
      while (::read(master, sink, sizeof sink) > 0) {
      }
      pollfd p{master, POLLOUT | POLLIN, 0};
      ::poll(&p, 1, 5);
    }
  });
  node.Start();
  // The door has the line once it is in raw mode (and its signal handling in place).
  bool raw = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !raw && std::chrono::steady_clock::now() < until;) {
    termios now{};
    raw = ::tcgetattr(slave, &now) == 0 && !(now.c_lflag & ICANON);
    if (!raw) ::poll(nullptr, 0, 10);
  }
  ASSERT_TRUE(raw) << node.door->Log();
  auto asked = std::chrono::steady_clock::now();
  node.door->Signal(SIGTERM);
  std::optional<int> code = node.door->WaitForExit(5000);
  auto took = std::chrono::steady_clock::now() - asked;
  stop = true;
  flood.join();
  ::close(slave);
  ASSERT_TRUE(code.has_value()) << "the door did not answer SIGTERM on a flooding line\n"
                                << node.door->Log();
  EXPECT_EQ(*code, 0) << node.door->Log();
  RecordProperty(
      "stop_ms",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_FALSE(PassFilesLeft(dir.path()));
}

// The caller hangs up as soon as the listing is asked for: the run ends without a protocol
// started on the dead line (the one protocol would leave a mark) and leaves nothing.
TEST(HostileBoard, HangingUpDuringTheScanStartsNoProtocol) {
  TempDir dir;
  FixtureSet set = CallerFixture();
  set.config.protocols = {"Z,Marker,touch SENT.MRK"};
  // Enough files that the scan is still running when the hang-up comes.
  FixtureArea& area = set.bbs.areas[0];
  for (int i = 0; i < 3000; ++i) {
    std::string n = std::to_string(10000 + i).substr(1);
    area.files->push_back({"F" + n + ".ZIP", "File number " + n, 1, 8, 3450});
  }
  Node node(dir.path(), set);
  WriteFixtureSet(node.fixture, dir.path());
  node.Start();
  node.AnswerUpToTheListing();
  if (HasFatalFailure()) return;
  node.pty.ReadUntil("Scanning");
  node.pty.HangUp();
  std::optional<int> code = node.door->WaitForExit();
  ASSERT_TRUE(code.has_value()) << node.door->Log();
  EXPECT_EQ(*code, 0) << node.door->Log();
  EXPECT_FALSE(fs::exists(dir / "SENT.MRK")) << "the protocol was started on a dead line";
  EXPECT_FALSE(PassFilesLeft(dir.path()));
}

// Two nodes whose configuration names the same listing and archive: the second door stops
// with access denied naming the listing, and the first door's listing stays whole.
TEST(HostileBoard, TwoNodesOneListing) {
  TempDir dir;
  FixtureSet set = CallerFixture();
  // Two protocols, so the first door waits at the protocol menu holding both files.
  set.config.protocols = {"Z,Zmodem,sz %F", "X,Xmodem,sx %F"};
  WriteFixtureSet(set, dir.path());
  Node first(dir.path(), set);
  first.Start();
  first.AnswerUpToTheListing();
  if (HasFatalFailure()) return;
  std::string scan = first.pty.ReadUntil("Protocol to use for Transfer");
  ASSERT_NE(scan.find("Protocol to use for Transfer"), std::string::npos) << first.door->Log();
  const std::string listing = ReadFileBytes(dir / "NEWFILES.TXT");
  ASSERT_NE(listing.find("TOTAL of"), std::string::npos);
  const std::string archive = ReadFileBytes(dir / "NEWFILES.ZIP");

  Node second(dir.path(), set);
  second.Start();
  second.AnswerUpToTheListing();
  if (HasFatalFailure()) return;
  std::optional<int> code = second.door->WaitForExit();
  ASSERT_TRUE(code.has_value()) << second.door->Log();
  EXPECT_EQ(*code, 5);
  EXPECT_NE(second.door->Log().find("Runtime error 5 (file access denied): NEWFILES.TXT"),
            std::string::npos)
      << second.door->Log();
  EXPECT_EQ(ReadFileBytes(dir / "NEWFILES.TXT"), listing);
  EXPECT_EQ(ReadFileBytes(dir / "NEWFILES.ZIP"), archive);

  // The first node's caller hangs up at the protocol menu; his pass's files go as usual.
  first.pty.HangUp();
  std::optional<int> firstCode = first.door->WaitForExit();
  ASSERT_TRUE(firstCode.has_value()) << first.door->Log();
  EXPECT_EQ(*firstCode, 0);
  EXPECT_FALSE(PassFilesLeft(dir.path()));
}

// A read-only file of the SysOp's at the listing's or the archive's path, in a folder the door
// may write: the door neither empties nor erases it (as DOS refused to), the run ends with
// error 5 naming it, and the file keeps every byte. The mode bits decide, so that a door run
// by root leaves the file alone too.
TEST(HostileBoard, AReadOnlyFileWhereTheDoorWritesStaysByteForByte) {
  struct Case {
    const char* name;
    bool sysop;
    const char* file;  // in the board's folder
  };
  const Case kCases[] = {
      {"caller run, the listing", false, "NEWFILES.TXT"},
      {"caller run, the archive", false, "NEWFILES.ZIP"},
      {"SysOp run, the listing", true, "NEWFILES.TXT"},
      {"SysOp run, the archive", true, "NEWFILES.ZIP"},
  };
  const std::string kept = "the SysOp's own file\r\nkept since 1994\r\n";
  for (const Case& c : kCases) {
    TempDir dir;
    FixtureSet set = CallerFixture();
    SysOpCfg sysop;
    sysop.bbsPath = "RG\\";
    sysop.archiveBase = "NEWFILES";
    sysop.archiverLine = "ZIP,zip -q";
    set.sysopConfig = sysop;
    WriteFixtureSet(set, dir.path());
    const std::string path = dir / c.file;
    WriteFileBytes(path, kept);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::optional<int> code;
    std::string said;
    if (c.sysop) {
      CapturedRun run =
          RunCaptured(TOVRAN_BINARY, {"/S"}, dir.path(), DriveSettings(set, dir.path()));
      code = run.exitCode;
      said = run.err;
    } else {
      Node node(dir.path(), set);
      node.Start();
      node.AnswerUpToTheListing();
      if (HasFatalFailure()) return;
      code = node.door->WaitForExit();
      said = node.door->Log();
      node.pty.HangUp();
    }
    ASSERT_TRUE(code.has_value()) << c.name << "\n" << said;
    EXPECT_EQ(*code, 5) << c.name << "\n" << said;
    EXPECT_NE(said.find(std::string("Runtime error 5 (file access denied): ") + c.file + "\n"),
              std::string::npos)
        << c.name << "\n"
        << said;
    EXPECT_NE(said.find("read-only"), std::string::npos) << c.name << "\n" << said;
    EXPECT_EQ(ReadFileBytes(path), kept) << c.name;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << c.name;
  }
}

}  // namespace
}  // namespace tovran::testing
