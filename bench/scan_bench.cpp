// What a large board costs the door, as `make bench` prints it: the SysOp's listing of a board
// of a million files against cat of the same record bytes, peak memory at two board sizes, a
// caller's scan over a pseudo-terminal against the SysOp run and against the raw pty, the CPU
// of a door idle at a prompt, and the instruction count of a scan (callgrind, when valgrind
// is installed). Every figure comes from this one run; the boards are made once and cached.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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

extern char** environ;

namespace tovran::bench {
namespace {

using Clock = std::chrono::steady_clock;
using tovran::testing::DoorProcess;
using tovran::testing::PtyPair;

constexpr BoardShape kLarge{1000, 1000};
constexpr BoardShape kSmall{100, 1000};
constexpr std::string_view kScanComplete = "--- File Scan is Complete ---";
// The caller's run keeps its pause before the scan-complete line.
constexpr double kCallerScanPauseSeconds = 0.5;

struct Options {
  int pairs = 5;
  int callerPairs = 3;
  int idleSeconds = 30;
  bool callgrind = true;
  // Only one caller's scan of the small board (the large one with --large), for profiling it
  // (with BENCH_CALLER_DOOR).
  bool callerOnly = false;
  bool large = false;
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

RunResult SysOpRun(const Board& board, bool samplePeak = false) {
  return Run({TOVRAN_BINARY, "/S"}, board.dir, samplePeak);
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

// Pairs of the SysOp run and cat, one after the other, so both see the same machine.
void SysOpAgainstCat(const Board& board, const Options& o) {
  std::vector<std::string> cat = CatArgs(board, kLarge);
  // Warm the cache and the listing's file once.
  if (!Check(Run(cat, board.dir, false), "cat") || !Check(SysOpRun(board), "tovran /S")) return;
  std::vector<double> door, plain, ratio;
  for (int i = 0; i < o.pairs; ++i) {
    RunResult d = SysOpRun(board);
    RunResult c = Run(cat, board.dir, false);
    if (!Check(d, "tovran /S") || !Check(c, "cat")) return;
    door.push_back(d.seconds);
    plain.push_back(c.seconds);
    ratio.push_back(d.seconds / c.seconds);
  }
  std::uintmax_t listing = std::filesystem::file_size(board.dir + "/NEWFILES.TXT");
  std::printf("SysOp listing, headless, %lld files (%.0f MB of records, %.0f MB listing):\n",
              static_cast<long long>(board.files), board.recordBytes / 1e6, listing / 1e6);
  std::printf(
      "  tovran /S  median %.3f s   cat  median %.3f s   ratio median %.2f"
      " (of %d pairs; goal <= 1.5)\n",
      Median(door), Median(plain), Median(ratio), o.pairs);
}

void PeakMemory(const Board& small, const Board& large) {
  RunResult s = SysOpRun(small, true);
  RunResult l = SysOpRun(large, true);
  if (!Check(s, "tovran /S (small)") || !Check(l, "tovran /S (large)")) return;
  std::printf(
      "Peak resident memory (VmHWM): %lld records %.1f MiB, %lld records %.1f MiB"
      " (goal < 16 MiB, the same at both)\n",
      static_cast<long long>(small.files), s.peakKb / 1024.0, static_cast<long long>(large.files),
      l.peakKb / 1024.0);
}

// Reads everything the door sends in large reads until text has come, or the deadline.
std::size_t DrainUntil(int fd, std::string_view text, int deadlineMs, bool& found) {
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
  double cpuSeconds = 0;  // the door's own, over the same time
};

// The door the caller's runs (the scan and the idle prompt) start: the built one, or what
// BENCH_CALLER_DOOR names (a wrapper that runs it under a profiler, or another build).
std::string CallerDoor() {
  const char* other = std::getenv("BENCH_CALLER_DOOR");
  return other && *other ? other : TOVRAN_BINARY;
}

// charset: the TOVRAN_CHARSET the door runs with (empty: unset, code page 437 as it is).
CallerScan CallerRun(const Board& board, const std::string& charset = "") {
  CallerScan result;
  PtyPair pty;
  std::map<std::string, std::string> settings{{"TOVRAN_COM1", pty.slavePath()}};
  if (!charset.empty()) settings["TOVRAN_CHARSET"] = charset;
  DoorProcess door(CallerDoor(), board.dir, settings);
  bool found = false;
  DrainUntil(pty.master(), ")uit to BBS :", 20'000, found);
  if (!found) return result;
  pty.Type("M");
  DrainUntil(pty.master(), "]", 10'000, found);
  pty.Type("A");
  DrainUntil(pty.master(), "]", 10'000, found);
  // The area prompt has come once its question has; give the echo time to settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  char drain[4096];
  while (::read(pty.master(), drain, sizeof drain) > 0) {
  }
  double cpuBefore = CpuSeconds(door.pid());
  auto start = Clock::now();
  pty.Type("A");
  result.bytes = DrainUntil(pty.master(), kScanComplete, 600'000, found);
  result.seconds = Since(start) - kCallerScanPauseSeconds;
  result.cpuSeconds = CpuSeconds(door.pid()) - cpuBefore;
  result.ok = found;
  pty.HangUp();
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

void CallerAgainstSysOp(const Board& board, const Options& o) {
  std::vector<double> caller, sysop, callerCpu;
  std::size_t bytes = 0;
  for (int i = 0; i < o.callerPairs; ++i) {
    CallerScan c = CallerRun(board);
    RunResult s = SysOpRun(board);
    if (!c.ok) {
      std::printf("  the caller's scan did not reach \"%s\"\n", std::string(kScanComplete).c_str());
      return;
    }
    if (!Check(s, "tovran /S")) return;
    caller.push_back(c.seconds);
    callerCpu.push_back(c.cpuSeconds);
    sysop.push_back(s.seconds);
    bytes = c.bytes;
  }
  double pty = RawPtySeconds(bytes);
  double callerMedian = Median(caller);
  std::printf("Caller's scan over a pty, %lld files, %.1f MB sent to the caller:\n",
              static_cast<long long>(board.files), bytes / 1e6);
  std::printf(
      "  caller median %.3f s (pause left out)   SysOp run median %.3f s   ratio %.2f"
      " (goal <= 1.5)\n",
      callerMedian, Median(sysop), callerMedian / Median(sysop));
  std::printf("  the door's CPU during the caller's scan: median %.3f s\n", Median(callerCpu));
  // The same scan for a caller whose terminal takes UTF-8: the frame's glyphs are looked up
  // as they go out.
  std::vector<double> utf8, utf8Cpu;
  for (int i = 0; i < o.callerPairs; ++i) {
    CallerScan c = CallerRun(board, "utf8");
    if (!c.ok) break;
    utf8.push_back(c.seconds);
    utf8Cpu.push_back(c.cpuSeconds);
  }
  if (utf8.size() == static_cast<std::size_t>(o.callerPairs)) {
    std::printf(
        "  with TOVRAN_CHARSET=utf8: median %.3f s (%.2f of code page 437), CPU median %.3f s\n",
        Median(utf8), Median(utf8) / callerMedian, Median(utf8Cpu));
  }
  std::printf(
      "  the caller's line at %.1f MB/s; the same bytes raw through a pty pair %.3f s"
      " (%.0f MB/s)\n",
      bytes / 1e6 / callerMedian, pty, pty > 0 ? bytes / 1e6 / pty : 0.0);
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

// Total instructions of a SysOp run of the board under callgrind.
void Instructions(const Board& board, const std::string& cacheRoot) {
  if (!HaveProgram("valgrind")) {
    std::printf("Instructions of a scan: skipped (valgrind is not installed)\n");
    return;
  }
  std::string out = cacheRoot + "/callgrind.out";
  RunResult r =
      Run({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, TOVRAN_BINARY, "/S"},
          board.dir, false);
  if (!Check(r, "valgrind tovran /S")) return;
  std::ifstream in(out);
  std::string line;
  unsigned long long total = 0;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
      total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
  }
  std::printf(
      "Instructions of a SysOp run of %lld files (callgrind): %.1f million, %.0f per file\n",
      static_cast<long long>(board.files), total / 1e6,
      static_cast<double>(total) / static_cast<double>(board.files));
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      o.pairs = 3;
      o.callerPairs = 1;
      o.idleSeconds = 5;
    } else if (a == "--caller-only") {
      o.callerOnly = true;
    } else if (a == "--large") {
      o.large = true;
    } else if (a == "--no-callgrind") {
      o.callgrind = false;
    }
  }
  return o;
}

}  // namespace
}  // namespace tovran::bench

int main(int argc, char** argv) {
  using namespace tovran::bench;
  Options o = ParseOptions(argc, argv);
  std::string cacheRoot = std::string(TOVRAN_BUILD_DIR) + "/bench-board";
  std::filesystem::create_directories(cacheRoot);
  auto made = Clock::now();
  Board large = EnsureBoard(cacheRoot, kLarge);
  Board small = EnsureBoard(cacheRoot, kSmall);
  std::printf("Boards ready in %.1f s (cached below %s)\n", Since(made), cacheRoot.c_str());
  std::fflush(stdout);
  if (o.callerOnly) {
    const Board& board = o.large ? large : small;
    for (const char* charset : {"", "utf8"}) {
      CallerScan c = CallerRun(board, charset);
      std::printf("Caller's scan of %lld files%s: %s, %.3f s, CPU %.3f s, %zu bytes\n",
                  static_cast<long long>(board.files), *charset ? " in UTF-8" : "",
                  c.ok ? "complete" : "not complete", c.seconds, c.cpuSeconds, c.bytes);
    }
    return 0;
  }
  SysOpAgainstCat(large, o);
  std::fflush(stdout);
  PeakMemory(small, large);
  std::fflush(stdout);
  CallerAgainstSysOp(large, o);
  std::fflush(stdout);
  IdleAtPrompt(small, o);
  std::fflush(stdout);
  if (o.callgrind) Instructions(small, cacheRoot);
  return 0;
}
