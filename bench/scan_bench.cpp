// What a large board costs the door, as `make bench` prints it: the SysOp's listing of boards
// of 100,000, 1,000,000 and 4,000,000 files against a plain hand-written lister of the same
// bytes and against cat of the same record files, peak memory at every size, a caller's scan
// over a pseudo-terminal and over a telnet socket against the SysOp run, sz through the
// door's telnet relay against sz straight to rz, the CPU of a door idle at a prompt, and the
// instruction count of a scan (callgrind, when valgrind is installed). Every figure comes
// from this one run; the boards are made once and kept.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_board.h"
#include "support/caller_line.h"
#include "support/telnet_client.h"

extern char** environ;

namespace tovran::bench {
namespace {

using Clock = std::chrono::steady_clock;
using tovran::testing::DoorProcess;
using tovran::testing::LoopbackConnection;
using tovran::testing::PtyPair;

constexpr BoardShape kSmall{100, 1000};
constexpr BoardShape kLarge{1000, 1000};
constexpr BoardShape kHuge{4000, 1000};
// Many small areas: what a board pays per area rather than per file.
constexpr BoardShape kMany{10000, 10};
// The archive that sz sends, through the door and straight.
constexpr long kArchiveBytes = 100'000'000;
constexpr std::string_view kScanComplete = "--- File Scan is Complete ---";
// The caller's run keeps its pause before the scan-complete line.
constexpr double kCallerScanPauseSeconds = 0.5;

struct Options {
  int pairs = 5;
  int callerPairs = 3;
  int relayPairs = 5;
  int idleSeconds = 30;
  bool callgrind = true;
  // Only one caller's scan of the small board (the large one with --large), for profiling it
  // (with BENCH_CALLER_DOOR).
  bool callerOnly = false;
  bool large = false;
  // One part alone: listing, boards, caller, relay, idle or instructions; empty for all.
  std::string only;
  bool Runs(std::string_view part) const { return only.empty() || only == part; }
};

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The environment without the TOVRAN_ settings of the shell that runs the benchmark.
std::vector<std::string> CleanEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, "TOVRAN_", 7) != 0) env.emplace_back(*entry);
  }
  return env;
}

long StatusField(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  std::size_t len = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, len, field) == 0) return std::strtol(line.c_str() + len, nullptr, 10);
  }
  return 0;
}

struct RunResult {
  double seconds = 0;
  int exitCode = -1;
  long peakKb = 0;
};

// Runs a program in dir with its standard streams on /dev/null and waits for it. With
// samplePeak, its VmHWM is read every millisecond while it runs.
RunResult Run(const std::vector<std::string>& args, const std::string& dir, bool samplePeak) {
  std::vector<std::string> env = CleanEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = args;
  std::vector<char*> argv;
  for (std::string& a : argCopy) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  RunResult result;
  auto start = Clock::now();
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  int status = 0;
  if (samplePeak) {
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      result.peakKb = std::max(result.peakKb, StatusField(pid, "VmHWM:"));
      ::usleep(1000);
    }
  } else {
    ::waitpid(pid, &status, 0);
  }
  result.seconds = Since(start);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The door every run starts: the built one, or what BENCH_DOOR names (another build of it).
std::string DoorBinary() {
  const char* other = std::getenv("BENCH_DOOR");
  return other && *other ? other : TOVRAN_BINARY;
}

RunResult SysOpRun(const Board& board, bool samplePeak = false) {
  return Run({DoorBinary(), "/S"}, board.dir, samplePeak);
}

std::string ReferenceListing(const Board& board) {
  return board.dir + "/REFERENCE.TXT";
}

RunResult ReferenceRun(const Board& board) {
  return Run({TOVRAN_REFERENCE_LISTER, board.dataDir + "/", ReferenceListing(board)}, board.dir,
             false);
}

std::vector<std::string> CatArgs(const Board& board, BoardShape shape) {
  std::vector<std::string> args{"cat"};
  std::istringstream list(RecordFileList(board, shape));
  for (std::string path; std::getline(list, path);) args.push_back(path);
  return args;
}

bool Check(const RunResult& r, const char* what) {
  if (r.exitCode == 0) return true;
  std::printf("  %s failed (exit code %d)\n", what, r.exitCode);
  return false;
}

// The first offset at which two files differ, -1 when they are the same bytes.
long long FirstDifference(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return 0;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  long long offset = 0;
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    std::streamsize na = fa.gcount(), nb = fb.gcount();
    std::streamsize n = std::min(na, nb);
    auto at = std::mismatch(ba.begin(), ba.begin() + n, bb.begin());
    if (at.first != ba.begin() + n) return offset + (at.first - ba.begin());
    if (na != nb) return offset + n;
    if (na == 0) return -1;
    offset += n;
  }
}

struct ListingFigures {
  long long files = 0;
  int areas = 0;
  double ratioToReference = 0;
  double ratioToCat = 0;
  long peakKb = 0;
};

// Triples of the SysOp run, the reference lister and cat, one after the other, so all three
// see the same machine; the ratios are the medians of each triple's own.
bool ListingAgainstReference(const Board& board, BoardShape shape, const Options& o,
                             ListingFigures& figures) {
  std::vector<std::string> cat = CatArgs(board, shape);
  // Warms the cache and the listings' files, and checks that both wrote the same bytes.
  if (!Check(Run(cat, board.dir, false), "cat") || !Check(SysOpRun(board), "tovran /S") ||
      !Check(ReferenceRun(board), "the reference lister"))
    return false;
  std::printf("SysOp listing, headless, %lld files in %d areas (%.0f MB of records",
              static_cast<long long>(board.files), shape.areas, board.recordBytes / 1e6);
  std::string listing = board.dir + "/NEWFILES.TXT";
  long long diff = FirstDifference(listing, ReferenceListing(board));
  std::printf(", %.0f MB listing, %s):\n", std::filesystem::file_size(listing) / 1e6,
              diff < 0 ? "the reference's bytes the same" : "THE REFERENCE'S BYTES DIFFER");
  if (diff >= 0) {
    std::printf("  the listings differ first at byte %lld\n", diff);
    return false;
  }
  std::vector<double> door, reference, plain, toReference, toCat;
  // A small board's runs last a few hundredths of a second, where a busy machine's noise is
  // largest: it gets more of them.
  const int triples = board.files < 1'000'000 ? 3 * o.pairs : o.pairs;
  for (int i = 0; i < triples; ++i) {
    RunResult d = SysOpRun(board);
    RunResult r = ReferenceRun(board);
    RunResult c = Run(cat, board.dir, false);
    if (!Check(d, "tovran /S") || !Check(r, "the reference lister") || !Check(c, "cat"))
      return false;
    door.push_back(d.seconds);
    reference.push_back(r.seconds);
    plain.push_back(c.seconds);
    toReference.push_back(d.seconds / r.seconds);
    toCat.push_back(d.seconds / c.seconds);
  }
  RunResult peak = SysOpRun(board, true);
  if (!Check(peak, "tovran /S (peak memory)")) return false;
  figures = {board.files, shape.areas, Median(toReference), Median(toCat), peak.peakKb};
  const double goal = shape.filesPerArea < 100 ? 1.5 : 1.2;
  std::printf(
      "  tovran /S median %.3f s   reference median %.3f s   cat median %.3f s (of %d triples)\n",
      Median(door), Median(reference), Median(plain), triples);
  std::printf("  ratio to the reference median %.2f (goal <= %.1f)   ratio to cat median %.2f\n",
              figures.ratioToReference, goal, figures.ratioToCat);
  std::printf("  peak resident memory (VmHWM) %.1f MiB (goal <= 6 MiB)\n", peak.peakKb / 1024.0);
  return true;
}

void ListingSummary(const std::vector<ListingFigures>& all) {
  if (all.empty()) return;
  std::printf("tovran /S against the reference by board size:");
  for (const ListingFigures& f : all)
    std::printf("  %lldk files in %d areas %.2f", f.files / 1000, f.areas, f.ratioToReference);
  std::printf("\nPeak resident memory by board size:");
  for (const ListingFigures& f : all)
    std::printf("  %lldk files in %d areas %.1f MiB", f.files / 1000, f.areas, f.peakKb / 1024.0);
  std::printf(" (goal: at most 6 MiB, the same at every size)\n");
}

struct WebFigures {
  long long files = 0;
  double ratio = 0;
  long plainPeakKb = 0;
  long webPeakKb = 0;
};

RunResult WebRun(const Board& board, bool samplePeak = false) {
  return Run(
      {DoorBinary(), "/S", "--html", board.dir + "/FILES.HTM", "--json", board.dir + "/FILES.JSN"},
      board.dir, samplePeak);
}

// Pairs of /S alone and /S with the page and the JSON document, one after the other; the
// ratio is the median of each pair's own. The text listing must come out the same.
bool WebAgainstPlain(const Board& board, const Options& o, WebFigures& figures) {
  if (!Check(WebRun(board), "tovran /S --html --json")) return false;
  const std::string listing = board.dir + "/NEWFILES.TXT";
  const bool same = FirstDifference(listing, ReferenceListing(board)) < 0;
  std::printf("SysOp listing with --html --json, %lld files (%.0f MB page, %.0f MB JSON, %s):\n",
              static_cast<long long>(board.files),
              std::filesystem::file_size(board.dir + "/FILES.HTM") / 1e6,
              std::filesystem::file_size(board.dir + "/FILES.JSN") / 1e6,
              same ? "the text listing's bytes the same" : "THE TEXT LISTING'S BYTES DIFFER");
  if (!same) return false;
  std::vector<double> plain, web, ratios;
  const int pairs = board.files < 1'000'000 ? 3 * o.pairs : o.pairs;
  for (int i = 0; i < pairs; ++i) {
    RunResult p = SysOpRun(board);
    RunResult w = WebRun(board);
    if (!Check(p, "tovran /S") || !Check(w, "tovran /S --html --json")) return false;
    plain.push_back(p.seconds);
    web.push_back(w.seconds);
    ratios.push_back(w.seconds / p.seconds);
  }
  RunResult plainPeak = SysOpRun(board, true);
  RunResult webPeak = WebRun(board, true);
  if (!Check(plainPeak, "tovran /S (peak memory)") ||
      !Check(webPeak, "tovran /S --html --json (peak memory)"))
    return false;
  figures = {board.files, Median(ratios), plainPeak.peakKb, webPeak.peakKb};
  std::printf("  /S median %.3f s   /S --html --json median %.3f s (of %d pairs)\n", Median(plain),
              Median(web), pairs);
  std::printf("  ratio %.2f (goal <= 3)   peak memory (VmHWM) %.1f MiB alone, %.1f MiB with both\n",
              figures.ratio, plainPeak.peakKb / 1024.0, webPeak.peakKb / 1024.0);
  std::filesystem::remove(board.dir + "/FILES.HTM");
  std::filesystem::remove(board.dir + "/FILES.JSN");
  return true;
}

void WebSummary(const std::vector<WebFigures>& all) {
  if (all.empty()) return;
  std::printf("tovran /S --html --json against /S alone by board size:");
  for (const WebFigures& f : all) std::printf("  %lldk files %.2f", f.files / 1000, f.ratio);
  std::printf(" (goal <= 3)\nPeak resident memory with both by board size:");
  for (const WebFigures& f : all)
    std::printf("  %lldk files %.1f MiB", f.files / 1000, f.webPeakKb / 1024.0);
  std::printf(" (goal: the same at every size)\n");
}

// The other boards' /S against Renegade's of the same files, run in turn so that all see the
// same machine; the ratios are the medians of each round's own, and the peak memory of each
// at two sizes shows whether it grows with the board.
void OtherBoards(const std::string& cacheRoot, const Board& smallRenegade,
                 const Board& largeRenegade, const Options& o) {
  auto made = Clock::now();
  const Board smallSync = EnsureSyncBoard(cacheRoot, kSmall);
  const Board largeSync = EnsureSyncBoard(cacheRoot, kLarge);
  const Board smallList = EnsureListBoard(cacheRoot, kSmall);
  const Board largeList = EnsureListBoard(cacheRoot, kLarge);
  std::printf("Synchronet and FILES.BBS boards ready in %.1f s\n", Since(made));
  struct Other {
    const char* name;
    const Board* small;
    const Board* large;
  };
  for (const Other& other : {Other{"Synchronet", &smallSync, &largeSync},
                             Other{"FILES.BBS lists with dates", &smallList, &largeList}}) {
    if (!Check(SysOpRun(*other.large), other.name)) return;
    std::vector<double> renegade, board, ratio;
    for (int i = 0; i < o.pairs; ++i) {
      RunResult r = SysOpRun(largeRenegade);
      RunResult b = SysOpRun(*other.large);
      if (!Check(r, "Renegade's /S") || !Check(b, other.name)) return;
      renegade.push_back(r.seconds);
      board.push_back(b.seconds);
      ratio.push_back(b.seconds / r.seconds);
    }
    RunResult peakSmall = SysOpRun(*other.small, true);
    RunResult peakLarge = SysOpRun(*other.large, true);
    std::printf("%s /S of %lld files: median %.3f s, Renegade's of the same files %.3f s\n",
                other.name, static_cast<long long>(other.large->files), Median(board),
                Median(renegade));
    std::printf(
        "  ratio to Renegade's median %.2f (goal <= 1.3)   peak memory %.1f MiB at %lldk "
        "files, %.1f MiB at %lldk\n",
        Median(ratio), peakSmall.peakKb / 1024.0, static_cast<long long>(other.small->files / 1000),
        peakLarge.peakKb / 1024.0, static_cast<long long>(other.large->files / 1000));
    std::fflush(stdout);
  }
  (void)smallRenegade;
}

// Room for the board (when it is not there yet) and both listings, with some to spare.
bool RoomFor(const std::string& cacheRoot, BoardShape shape, bool boardThere) {
  struct statvfs fs {};
  if (::statvfs(cacheRoot.c_str(), &fs) != 0) return false;
  double available = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
  double files = static_cast<double>(shape.areas) * shape.filesPerArea;
  double board = files * 146 + files / 10 * 204;
  // The two text listings, then the page and the JSON document.
  double listings = 2 * files * 100 + files * 900;
  double needed = (boardThere ? 0 : board) + listings + 1e9;
  return available >= needed;
}

// Reads everything the door sends in large reads until text has come, or the deadline.
std::size_t DrainUntil(int fd, std::string_view text, int deadlineMs, bool& found,
                       std::string* capture = nullptr) {
  std::vector<char> buffer(1 << 16);
  std::string tail;
  std::size_t total = 0;
  found = false;
  auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      break;
    }
    total += static_cast<std::size_t>(n);
    if (capture) capture->append(buffer.data(), static_cast<std::size_t>(n));
    tail.append(buffer.data(), static_cast<std::size_t>(n));
    if (tail.find(text) != std::string::npos) {
      found = true;
      break;
    }
    if (tail.size() > text.size()) tail.erase(0, tail.size() - text.size());
  }
  return total;
}

// CPU time of a process so far, in seconds.
double CpuSeconds(pid_t pid) {
  // The scheduler's own account in nanoseconds (the door is one thread), where the kernel
  // keeps it; the clock ticks of /proc/<pid>/stat are 10 ms coarse.
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long runNanos = -1;
  if (sched >> runNanos && runNanos >= 0) return static_cast<double>(runNanos) / 1e9;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct CallerScan {
  bool ok = false;
  double seconds = 0;  // from the area key to the scan-complete line, its pause left out
  std::size_t bytes = 0;
  double cpuSeconds = 0;   // the door's own, over the same time
  double menuSeconds = 0;  // from the door's start to its first menu
  long peakKb = 0;         // the door's VmHWM once the scan is through
};

// The door the caller's runs (the scan and the idle prompt) start: the built one, or what
// BENCH_CALLER_DOOR names (a wrapper that runs it under a profiler, or another build).
std::string CallerDoor() {
  const char* other = std::getenv("BENCH_CALLER_DOOR");
  return other && *other ? other : DoorBinary();
}

// Writes all of bytes to a descriptor that may be non-blocking.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

// The kinds of line a caller's scan is measured on.
enum class Line { kPty, kTelnet };

const char* LineName(Line line) {
  return line == Line::kPty ? "a pty" : "a telnet socket";
}

// The caller's end of one line: a pseudo-terminal's master, or the client's end of a TCP
// connection whose server end the door gets as fd:N,telnet. The prompts and the scan's
// progress hold no byte 255, so text is found in what the line carries as it is.
class CallerLine {
 public:
  // negotiate: the client agrees to the door's telnet options as it connects (a line for
  // the careful caller's scan, which speaks no telnet, has it not).
  explicit CallerLine(Line kind, bool negotiate = true) : kind_(kind) {
    if (kind_ == Line::kPty) {
      pty_ = std::make_unique<PtyPair>();
    } else {
      tcp_ = std::make_unique<LoopbackConnection>();
      if (negotiate) WriteAll(tcp_->client, tovran::testing::ClientTelnetRequests());
    }
  }
  std::string Setting() const {
    return kind_ == Line::kPty ? pty_->slavePath()
                               : "fd:" + std::to_string(tcp_->server) + ",telnet";
  }
  // Once the door has started: only the door holds the server's end.
  void Started() {
    if (tcp_) tcp_->CloseServerEnd();
  }
  int fd() const { return kind_ == Line::kPty ? pty_->master() : tcp_->client; }
  void Type(std::string_view keys) { WriteAll(fd(), keys); }
  void HangUp() {
    if (pty_) pty_->HangUp();
    if (tcp_ && tcp_->client >= 0) {
      ::close(tcp_->client);
      tcp_->client = -1;
    }
  }

 private:
  Line kind_;
  std::unique_ptr<PtyPair> pty_;
  std::unique_ptr<LoopbackConnection> tcp_;
};

// charset: the TOVRAN_CHARSET the door runs with (empty: unset, code page 437 as it is).
// capture, when given, gets every byte the caller received from the area key on.
CallerScan CallerRun(const Board& board, Line kind, const std::string& charset = "",
                     std::string* capture = nullptr) {
  CallerScan result;
  CallerLine line(kind);
  std::map<std::string, std::string> settings{{"TOVRAN_COM1", line.Setting()}};
  if (!charset.empty()) settings["TOVRAN_CHARSET"] = charset;
  auto started = Clock::now();
  DoorProcess door(CallerDoor(), board.dir, settings);
  line.Started();
  bool found = false;
  DrainUntil(line.fd(), ")uit to BBS :", 20'000, found);
  if (!found) return result;
  result.menuSeconds = Since(started);
  line.Type("M");
  DrainUntil(line.fd(), "]", 10'000, found);
  line.Type("A");
  DrainUntil(line.fd(), "]", 10'000, found);
  // The area prompt has come once its question has; give the echo time to settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  DrainUntil(line.fd(), "no such text", 100, found);
  double cpuBefore = CpuSeconds(door.pid());
  auto start = Clock::now();
  line.Type("A");
  result.bytes = DrainUntil(line.fd(), kScanComplete, 600'000, found, capture);
  result.seconds = Since(start) - kCallerScanPauseSeconds;
  result.cpuSeconds = CpuSeconds(door.pid()) - cpuBefore;
  result.peakKb = StatusField(door.pid(), "VmHWM:");
  result.ok = found;
  line.HangUp();
  door.WaitForExit(20'000);
  return result;
}

// The same number of bytes through a fresh pseudo-terminal pair in raw mode, written in
// 4 KiB pieces and read as fast as they come.
double RawPtySeconds(std::size_t bytes) {
  PtyPair pty;
  int slave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) return 0;
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  auto start = Clock::now();
  std::thread writer([&] {
    std::vector<char> chunk(4096, 'x');
    std::size_t left = bytes;
    while (left > 0) {
      ssize_t n = ::write(slave, chunk.data(), std::min(left, chunk.size()));
      if (n <= 0) break;
      left -= static_cast<std::size_t>(n);
    }
  });
  std::vector<char> buffer(1 << 16);
  std::size_t got = 0;
  while (got < bytes) {
    pollfd p{pty.master(), POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) break;
    ssize_t n = ::read(pty.master(), buffer.data(), buffer.size());
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  double seconds = Since(start);
  writer.join();
  ::close(slave);
  return seconds;
}

// The caller's scan on both kinds of line, each run followed by a SysOp run of the same board.
// The careful caller's scan: the reference lister writing the listing and sending, over the
// same kind of line, the bytes the door's caller received (bytesPath), asking the line at
// every record as the door asks. Its seconds from the start to the scan-complete line; 0
// when it did not get there.
double CarefulCallerRun(const Board& board, Line kind, const std::string& bytesPath) {
  CallerLine line(kind, false);
  std::vector<std::string> args{TOVRAN_REFERENCE_LISTER, board.dataDir + "/",
                                ReferenceListing(board), bytesPath, line.Setting()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, board.dir.c_str());
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  auto start = Clock::now();
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 0;
  line.Started();
  bool found = false;
  DrainUntil(line.fd(), kScanComplete, 600'000, found);
  double seconds = Since(start);
  // The rest (the grand total) is taken too, so the lister is not held by a full line.
  bool more = false;
  DrainUntil(line.fd(), "no such text", 200, more);
  int status = 0;
  ::waitpid(pid, &status, 0);
  line.HangUp();
  return found && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : 0;
}

// From the door's start to the caller's first menu, on a board of many areas.
void FirstMenu(const Board& board, int areas, const Options& o) {
  std::vector<double> menu;
  for (int i = 0; i < 2 * o.callerPairs + 1; ++i) {
    CallerScan c = CallerRun(board, Line::kPty);
    if (!c.ok) {
      std::printf("First menu: the caller's scan on %d areas did not finish\n", areas);
      return;
    }
    menu.push_back(c.menuSeconds);
  }
  std::printf(
      "First menu of a caller's run on %d areas: median %.1f ms from the start (of %zu; goal <= "
      "5 ms)\n",
      areas, Median(menu) * 1000, menu.size());
}

void CallerAgainstSysOp(const Board& board, const Options& o) {
  for (Line kind : {Line::kPty, Line::kTelnet}) {
    std::vector<double> caller, sysop, callerCpu, ratio, careful, reference, carefulRatio,
        toCareful;
    long peakKb = 0;
    std::size_t bytes = 0;
    const std::string bytesPath = board.dir + "/CALLER.BYTES";
    for (int i = 0; i < o.callerPairs; ++i) {
      std::string received;
      CallerScan c = CallerRun(board, kind, "", &received);
      if (i == 0) std::ofstream(bytesPath, std::ios::binary) << received;
      RunResult s = SysOpRun(board);
      const double k = CarefulCallerRun(board, kind, bytesPath);
      RunResult r = ReferenceRun(board);
      if (k <= 0 || !Check(r, "the reference lister")) {
        std::printf("  the careful caller's scan over %s did not finish\n", LineName(kind));
        return;
      }
      peakKb = std::max(peakKb, c.peakKb);
      careful.push_back(k);
      reference.push_back(r.seconds);
      carefulRatio.push_back(k / r.seconds);
      toCareful.push_back((c.seconds) / k);
      if (!c.ok) {
        std::printf("  the caller's scan over %s did not reach \"%s\"\n", LineName(kind),
                    std::string(kScanComplete).c_str());
        return;
      }
      if (!Check(s, "tovran /S")) return;
      caller.push_back(c.seconds);
      callerCpu.push_back(c.cpuSeconds);
      sysop.push_back(s.seconds);
      ratio.push_back(c.seconds / s.seconds);
      bytes = c.bytes;
    }
    double callerMedian = Median(caller);
    std::printf("Caller's scan over %s, %lld files, %.1f MB sent to the caller:\n", LineName(kind),
                static_cast<long long>(board.files), bytes / 1e6);
    std::printf(
        "  caller median %.3f s (pause left out)   SysOp run median %.3f s   ratio median %.2f"
        " (of %d pairs; goal <= 1.3)\n",
        callerMedian, Median(sysop), Median(ratio), o.callerPairs);
    std::printf("  the door's CPU during the caller's scan: median %.3f s; the line at %.1f MB/s\n",
                Median(callerCpu), bytes / 1e6 / callerMedian);
    std::printf("  peak resident memory of the door, the whole pass: %.1f MiB (goal <= 6 MiB)\n",
                peakKb / 1024.0);
    std::printf(
        "  careful caller's scan (the same bytes, the same looks at the line) median %.3f s;"
        " ÷ the careful lister's SysOp run (median %.3f s) %.2f; the door's caller ÷ it %.2f\n",
        Median(careful), Median(reference), Median(carefulRatio), Median(toCareful));
    if (kind == Line::kPty) {
      // The same scan for a caller whose terminal takes UTF-8: the frame's glyphs are looked
      // up as they go out.
      std::vector<double> utf8, utf8Cpu;
      for (int i = 0; i < o.callerPairs; ++i) {
        CallerScan c = CallerRun(board, kind, "utf8");
        if (!c.ok) break;
        utf8.push_back(c.seconds);
        utf8Cpu.push_back(c.cpuSeconds);
      }
      if (utf8.size() == static_cast<std::size_t>(o.callerPairs)) {
        std::printf(
            "  with TOVRAN_CHARSET=utf8: median %.3f s (%.2f of code page 437), CPU median %.3f "
            "s\n",
            Median(utf8), Median(utf8) / callerMedian, Median(utf8Cpu));
      }
      double pty = RawPtySeconds(bytes);
      std::printf("  the same bytes raw through a pty pair %.3f s (%.0f MB/s)\n", pty,
                  pty > 0 ? bytes / 1e6 / pty : 0.0);
    }
    std::fflush(stdout);
  }
}

// Doors idle at their first menu side by side, one through the FOSSIL and one through the
// emulated UART, whose emulation must sleep as well.
void IdleAtPrompt(const Board& board, const Options& o) {
  const char* lines[] = {"TOVRAN_COM1", "TOVRAN_UART1"};
  const char* names[] = {"FOSSIL", "UART"};
  std::vector<std::unique_ptr<PtyPair>> ptys;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (const char* line : lines) {
    ptys.push_back(std::make_unique<PtyPair>());
    std::map<std::string, std::string> settings{{line, ptys.back()->slavePath()}};
    doors.push_back(std::make_unique<DoorProcess>(CallerDoor(), board.dir, settings));
  }
  std::vector<double> before;
  for (std::size_t i = 0; i < doors.size(); ++i) {
    bool found = false;
    DrainUntil(ptys[i]->master(), ")uit to BBS :", 20'000, found);
    if (!found) {
      std::printf("Idle at a prompt: the door (%s) did not reach its first menu\n", names[i]);
      return;
    }
    before.push_back(CpuSeconds(doors[i]->pid()));
  }
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(o.idleSeconds));
  double wall = Since(start);
  for (std::size_t i = 0; i < doors.size(); ++i) {
    double used = CpuSeconds(doors[i]->pid()) - before[i];
    std::printf("Idle at a prompt for %.0f s (%s): %.3f%% of a core (%.1f ms of CPU; goal < 1%%)\n",
                wall, names[i], 100.0 * used / wall, used * 1000);
    ptys[i]->HangUp();
    doors[i]->WaitForExit(20'000);
  }
}

bool HaveProgram(const char* name) {
  RunResult r = Run({name, "--version"}, ".", false);
  return r.exitCode == 0;
}

// Starts argv in dir with line as its standard input and output and /dev/null as its error.
pid_t SpawnOnLine(const std::vector<std::string>& args, const std::string& dir, int line) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_adddup2(&actions, line, 0);
  posix_spawn_file_actions_adddup2(&actions, line, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int ExitCode(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The caller's telnet client: what the door sends with its commands taken out and 255
// undoubled, and what the caller's program sends with 255 doubled, in large pieces.
class TelnetCaller {
 public:
  explicit TelnetCaller(int fd) : fd_(fd) {}

  // Reads until text has come; what follows it stays for the next read or the program.
  bool ReadUntil(std::string_view text, int deadlineMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
      if (std::size_t at = data_.find(text); at != std::string::npos) {
        data_.erase(0, at + text.size());
        return true;
      }
      if (Clock::now() > deadline || !Fill(100)) return false;
    }
  }
  void Send(std::string_view keys) { WriteAll(fd_, keys); }

  // Runs argv in dir on this connection until it ends; its exit code.
  int RunProgram(const std::vector<std::string>& argv, const std::string& dir) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    pid_t pid = SpawnOnLine(argv, dir, pair[1]);
    ::close(pair[1]);
    if (pid < 0) {
      ::close(pair[0]);
      return -1;
    }
    std::atomic<bool> ended{false};
    std::thread down([&] {
      WriteAll(pair[0], data_);
      data_.clear();
      while (!ended && Fill(20)) {
        if (!WriteAll(pair[0], data_)) break;
        data_.clear();
      }
    });
    std::thread up([&] {
      std::vector<char> buffer(1 << 16);
      std::string wire;
      for (;;) {
        ssize_t n = ::read(pair[0], buffer.data(), buffer.size());
        if (n <= 0) break;
        wire.clear();
        std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        for (std::size_t at = 0; at < bytes.size();) {
          std::size_t iac = std::min(bytes.find('\xff', at), bytes.size());
          wire.append(bytes.substr(at, iac - at));
          if (iac < bytes.size()) wire.append("\xff\xff");
          at = iac + 1;
        }
        if (!WriteAll(fd_, wire)) break;
      }
    });
    int code = ExitCode(pid);
    ended = true;
    ::shutdown(pair[0], SHUT_RDWR);
    down.join();
    up.join();
    ::close(pair[0]);
    return code;
  }

 private:
  // Reads what comes within waitMs into data_; false when the connection has ended.
  bool Fill(int waitMs) {
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, waitMs);
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char buffer[1 << 16];
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR);
    std::string_view bytes(buffer, static_cast<std::size_t>(n));
    while (!bytes.empty()) {
      // Plain data a run at a time, telnet's commands a byte at a time.
      if (state_ == State::kData) {
        std::size_t run = std::min(bytes.find('\xff'), bytes.size());
        data_.append(bytes.substr(0, run));
        bytes.remove_prefix(run);
        if (bytes.empty()) break;
      }
      Decode(static_cast<unsigned char>(bytes[0]));
      bytes.remove_prefix(1);
    }
    return true;
  }
  void Decode(unsigned char c) {
    switch (state_) {
      case State::kData:
        if (c == 255) {
          state_ = State::kIac;
        } else {
          data_.push_back(static_cast<char>(c));
        }
        break;
      case State::kIac:
        if (c == 255) {
          data_.push_back('\xff');
          state_ = State::kData;
        } else if (c == 250) {
          state_ = State::kSub;
        } else if (c >= 251) {
          state_ = State::kOption;
        } else {
          state_ = State::kData;
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSub:
        if (c == 255) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        state_ = c == 240 ? State::kData : State::kSub;
        break;
    }
  }

  int fd_;
  std::string data_;
  enum class State { kData, kIac, kOption, kSub, kSubIac } state_ = State::kData;
};

// One transfer of the archive by sz through the door's relay on a telnet line: the caller
// makes the listing of a one-file board, the archiver pads the archive to its size, and rz
// receives it. The seconds from rz's start to its end; 0 when the call went wrong.
struct Transfer {
  double seconds = 0;     // from rz's start to its end; 0 when the call went wrong
  double cpuSeconds = 0;  // the door's own over the same time
};

Transfer TransferThroughDoor(const std::string& dir, const std::string& received) {
  using namespace tovran::testing;
  FixtureSet fixture = CallerFixture();
  fixture.config.archivers = {"R,RAW,rawpack -s " + std::to_string(kArchiveBytes)};
  fixture.config.protocols = {"Z,Zmodem,sz %F"};
  WriteFixtureSet(fixture, dir);
  std::map<std::string, std::string> settings = DriveSettings(fixture, dir);
  LoopbackConnection tcp;
  settings["TOVRAN_COM1"] = "fd:" + std::to_string(tcp.server) + ",telnet";
  WriteAll(tcp.client, ClientTelnetRequests());
  DoorProcess door(DoorBinary(), dir, settings);
  tcp.CloseServerEnd();
  TelnetCaller caller(tcp.client);
  Transfer result;
  const char* step = "the first menu";
  if (caller.ReadUntil(")uit to BBS :", 20'000)) {
    caller.Send("M");
    caller.ReadUntil("]", 10'000);
    caller.Send("A");
    caller.ReadUntil("]", 10'000);
    caller.Send("A");
    // With one protocol there is no menu: the door announces the send.
    step = "the announcement of the send";
    if (caller.ReadUntil("ready to Send ", 60'000) && caller.ReadUntil("...\r\n\r\n\r\n", 10'000)) {
      step = "rz";
      double cpuBefore = CpuSeconds(door.pid());
      auto start = Clock::now();
      int code = caller.RunProgram({"rz", "-q", "-y"}, received);
      if (code == 0) {
        result.seconds = Since(start);
        result.cpuSeconds = CpuSeconds(door.pid()) - cpuBefore;
      }
    }
  }
  ::close(tcp.client);
  tcp.client = -1;
  door.WaitForExit(20'000);
  if (result.seconds == 0)
    std::printf("  the call through the door went wrong at %s:\n%s\n", step, door.Log().c_str());
  return result;
}

// sz straight to rz over a TCP connection on the loopback, the same archive.
double TransferStraight(const std::string& archive, const std::string& received) {
  tovran::testing::LoopbackConnection tcp;
  auto start = Clock::now();
  pid_t sender = SpawnOnLine({"sz", archive}, received, tcp.server);
  pid_t receiver = SpawnOnLine({"rz", "-q", "-y"}, received, tcp.client);
  tcp.CloseServerEnd();
  ::close(tcp.client);
  tcp.client = -1;
  if (sender < 0 || receiver < 0) return 0;
  int receiverCode = ExitCode(receiver);
  double seconds = Since(start);
  int senderCode = ExitCode(sender);
  return receiverCode == 0 && senderCode == 0 ? seconds : 0;
}

void RelayAgainstStraight(const std::string& cacheRoot, const Options& o) {
  if (!HaveProgram("sz") || !HaveProgram("rz")) {
    std::printf("sz through the door: skipped (lrzsz is not installed)\n");
    return;
  }
  namespace fs = std::filesystem;
  std::string root = cacheRoot + "/relay";
  fs::remove_all(root);
  std::string through = root + "/door", receivedThrough = root + "/received-door";
  std::string straight = root + "/straight", receivedStraight = root + "/received-straight";
  for (const std::string& d : {through, receivedThrough, straight, receivedStraight})
    fs::create_directories(d);
  // The same archive for the straight runs: the archiver's filler at the same size.
  std::string archive = straight + "/NEWFILES.RAW";
  std::string seed = straight + "/seed.txt";
  std::ofstream(seed) << "seed\r\n";
  if (!Check(Run({"rawpack", "-s", std::to_string(kArchiveBytes), archive, seed}, straight, false),
             "rawpack"))
    return;
  std::vector<double> door, plain, ratio, doorCpu;
  for (int i = 0; i < o.relayPairs; ++i) {
    fs::remove_all(receivedThrough);
    fs::remove_all(receivedStraight);
    fs::create_directories(receivedThrough);
    fs::create_directories(receivedStraight);
    Transfer t = TransferThroughDoor(through, receivedThrough);
    double d = t.seconds;
    double s = TransferStraight(archive, receivedStraight);
    if (d <= 0 || s <= 0) {
      std::printf(
          "sz through the door: a transfer failed (through the door %.3f s, straight %.3f s)\n", d,
          s);
      return;
    }
    std::uintmax_t got = fs::file_size(receivedThrough + "/NEWFILES.RAW");
    if (got != static_cast<std::uintmax_t>(kArchiveBytes)) {
      std::printf("sz through the door: rz received %ju bytes, not %ld\n", got, kArchiveBytes);
      return;
    }
    door.push_back(d);
    doorCpu.push_back(t.cpuSeconds);
    plain.push_back(s);
    ratio.push_back(d / s);
  }
  std::printf("sz of a %.0f MB archive to rz, TCP on the loopback:\n", kArchiveBytes / 1e6);
  std::printf(
      "  through the door's telnet relay median %.3f s   straight median %.3f s   ratio median"
      " %.2f (of %d pairs; goal <= 1.1)\n",
      Median(door), Median(plain), Median(ratio), o.relayPairs);
  std::printf("  the door's CPU while it relays: median %.3f s\n", Median(doorCpu));
  fs::remove_all(root);
}

// Total instructions of a program's run under callgrind; 0 when it failed.
unsigned long long Instructions(const std::vector<std::string>& args, const std::string& dir,
                                const std::string& out) {
  std::vector<std::string> command{"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
  command.insert(command.end(), args.begin(), args.end());
  if (!Check(Run(command, dir, false), "valgrind")) return 0;
  std::ifstream in(out);
  std::string line;
  unsigned long long total = 0;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
      total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
  }
  return total;
}

// Instructions of a SysOp run of the board and of the reference lister on it.
void Instructions(const Board& board, const std::string& cacheRoot) {
  if (!HaveProgram("valgrind")) {
    std::printf("Instructions of a scan: skipped (valgrind is not installed)\n");
    return;
  }
  unsigned long long door =
      Instructions({DoorBinary(), "/S"}, board.dir, cacheRoot + "/callgrind.door.out");
  unsigned long long reference =
      Instructions({TOVRAN_REFERENCE_LISTER, board.dataDir + "/", ReferenceListing(board)},
                   board.dir, cacheRoot + "/callgrind.reference.out");
  if (door == 0 || reference == 0) return;
  auto files = static_cast<double>(board.files);
  std::printf(
      "Instructions of a listing of %lld files (callgrind): tovran /S %.1f million, %.0f per file;"
      " the reference %.1f million, %.0f per file\n",
      static_cast<long long>(board.files), door / 1e6, door / files, reference / 1e6,
      reference / files);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      o.pairs = 3;
      o.callerPairs = 1;
      o.relayPairs = 1;
      o.idleSeconds = 5;
    } else if (a == "--caller-only") {
      o.callerOnly = true;
    } else if (a == "--large") {
      o.large = true;
    } else if (a == "--no-callgrind") {
      o.callgrind = false;
    } else if (a.rfind("--only=", 0) == 0) {
      o.only = a.substr(7);
    }
  }
  return o;
}

}  // namespace
}  // namespace tovran::bench

int main(int argc, char** argv) {
  using namespace tovran::bench;
  Options o = ParseOptions(argc, argv);
  // A receiver that has gone is a failed write, not the end of the benchmark.
  ::signal(SIGPIPE, SIG_IGN);
  // The door finds the stand-in archiver of the transfer's board on the search path.
  const char* path = std::getenv("PATH");
  std::string searchPath = std::string(TOVRAN_BUILD_DIR) + ":" + (path ? path : "/usr/bin:/bin");
  ::setenv("PATH", searchPath.c_str(), 1);
  std::printf("Measured build: %s, %s (compiler flags: %s)\n", TOVRAN_BUILD_DIR, TOVRAN_BUILD_TYPE,
              TOVRAN_BUILD_FLAGS);
  if (DoorBinary() != TOVRAN_BINARY) std::printf("The door measured: %s\n", DoorBinary().c_str());
  std::string cacheRoot = TOVRAN_BENCH_CACHE;
  std::filesystem::create_directories(cacheRoot);
  auto made = Clock::now();
  Board small = EnsureBoard(cacheRoot, kSmall);
  Board large = EnsureBoard(cacheRoot, kLarge);
  std::printf("Boards ready in %.1f s (kept below %s)\n", Since(made), cacheRoot.c_str());
  std::fflush(stdout);
  if (o.callerOnly) {
    const Board& board = o.large ? large : small;
    for (const char* charset : {"", "utf8"}) {
      CallerScan c = CallerRun(board, Line::kPty, charset);
      std::printf("Caller's scan of %lld files%s: %s, %.3f s, CPU %.3f s, %zu bytes\n",
                  static_cast<long long>(board.files), *charset ? " in UTF-8" : "",
                  c.ok ? "complete" : "not complete", c.seconds, c.cpuSeconds, c.bytes);
    }
    return 0;
  }
  std::vector<ListingFigures> figures;
  std::vector<WebFigures> webFigures;
  for (BoardShape shape : {kSmall, kLarge, kHuge, kMany}) {
    if (!o.Runs("listing") && !o.Runs("web")) break;
    Board board = shape.areas == kSmall.areas ? small : large;
    if (shape.areas != kSmall.areas && shape.areas != kLarge.areas) {
      bool there = BoardExists(cacheRoot, shape);
      if (!RoomFor(cacheRoot, shape, there)) {
        std::printf("SysOp listing of %lld files: skipped, the disk below %s has no room for it\n",
                    static_cast<long long>(shape.areas) * shape.filesPerArea, cacheRoot.c_str());
        continue;
      }
      board = EnsureBoard(cacheRoot, shape);
    }
    ListingFigures f;
    // The web run compares its text listing with the reference's, which this run writes; the
    // board of many small areas measures the listing alone.
    if (ListingAgainstReference(board, shape, o, f)) {
      figures.push_back(f);
      std::fflush(stdout);
      WebFigures w;
      if (shape.areas != kMany.areas && o.Runs("web") && WebAgainstPlain(board, o, w))
        webFigures.push_back(w);
    }
    std::fflush(stdout);
  }
  ListingSummary(figures);
  WebSummary(webFigures);
  std::fflush(stdout);
  if (o.Runs("boards")) OtherBoards(cacheRoot, small, large, o);
  if (o.Runs("boards")) CompareBoardKinds(cacheRoot, 3);
  std::fflush(stdout);
  if (o.Runs("caller")) CallerAgainstSysOp(large, o);
  std::fflush(stdout);
  if (o.Runs("menu") && BoardExists(cacheRoot, kMany))
    FirstMenu(EnsureBoard(cacheRoot, kMany), kMany.areas, o);
  std::fflush(stdout);
  if (o.Runs("relay")) RelayAgainstStraight(cacheRoot, o);
  std::fflush(stdout);
  if (o.Runs("idle")) IdleAtPrompt(small, o);
  std::fflush(stdout);
  if (o.callgrind && o.Runs("instructions")) Instructions(small, cacheRoot);
  return 0;
}
