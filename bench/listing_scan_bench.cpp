// The SysOp's listing of a large board: AreaScan in-process on the fake platform (headless
// screen, a clock whose pauses take no time), and the built door run with /S on the same
// board, each reported as time per file; the door's run also as its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "run/door.h"
#include "listing/area_scan.h"
#include "serial/serial.h"
#include "board/bbs_fixture.h"
#include "support/fake_platform.h"

extern char** environ;

namespace tovran {
namespace {

using namespace tovran::testing;

constexpr int kAreas = 200;
constexpr int kFilesPerArea = 500;
constexpr int kFiles = kAreas * kFilesPerArea;

// A board of kAreas areas of kFilesPerArea files each; every tenth file has an extended
// description of two to four lines, every 97th is flagged offline, the dates span 1993 to 2024.
class LargeBoard {
 public:
  LargeBoard() {
    BbsFixture bbs;
    bbs.dataDirectory = "DATA\\";
    FixtureUser sysop;
    sysop.userName = "SYSOP";
    bbs.users.push_back(sysop);
    for (int e = 0; e < 50; ++e) {
      FixtureExtended ext;
      ext.lines[0] = "Extended line one of description " + std::to_string(e);
      ext.lines[1] = "|10Second line ^3with colour codes";
      if (e % 2) ext.lines[2] = "A third line for the odd ones";
      if (e % 5 == 0) ext.lines[3] = "And a fourth, now and then";
      bbs.extended.push_back(ext);
    }
    for (int a = 0; a < kAreas; ++a) {
      FixtureArea area;
      area.name = "|09Area ^3number " + std::to_string(a + 1);
      area.fileName = "AREA" + std::to_string(a + 1);
      area.files.emplace();
      for (int f = 0; f < kFilesPerArea; ++f) {
        FixtureFile file;
        file.fileName = "F" + std::to_string(a) + "_" + std::to_string(f) + ".ZIP";
        file.description = "|14A file of area " + std::to_string(a + 1) + ", number " +
                           std::to_string(f + 1) + " ^5with some words";
        file.cts = static_cast<std::int16_t>(f % 40);
        file.blocks = static_cast<std::uint16_t>(8 + (f * 37) % 8000);
        file.dateNumber = static_cast<std::uint16_t>(3000 + (a * 131 + f * 17) % 11400);
        file.extendedIndex = f % 10 == 0 ? (a + f) % 50 : -1;
        file.status = f % 97 == 0 ? 0x02 : 0;
        area.files->push_back(file);
      }
      bbs.areas.push_back(area);
    }
    WriteBbs(bbs, dir.path(), dir / "DATA");
    SysOpCfg cfg;
    cfg.listingPath = "BIGLIST.TXT";
    WriteFileBytes(dir / "tovranno.cfg", SysOpCfgText(cfg));
  }
  TempDir dir;
};

LargeBoard& Board() {
  static LargeBoard board;
  return board;
}

void BM_AreaScanSysOp(benchmark::State& state) {
  LargeBoard& board = Board();
  std::int64_t listingBytes = 0;
  for (auto _ : state) {
    FakePlatform fake(board.dir.path());
    auto door = std::make_unique<Door>(fake.Services());
    ComStartup(door->serial, fake.Services());
    door->state.SysOpMode = true;
    door->state.DataPath = "DATA\\";
    door->state.Today = "06/20/24";
    door->state.ScanDate = "";
    door->state.SysOpDateText = "";
    door->config.ListingPath = "BIGLIST.TXT";
    AreaScan(*door);
    if (door->state.TotalFiles != kFiles) {
      state.SkipWithError("the scan did not list every file");
      break;
    }
    state.PauseTiming();
    listingBytes = static_cast<std::int64_t>(ReadFileBytes(board.dir / "BIGLIST.TXT").size());
    state.ResumeTiming();
  }
  state.counters["per_file"] = benchmark::Counter(
      kFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["listing_MB"] = static_cast<double>(listingBytes) / 1e6;
  state.SetLabel(std::to_string(kAreas) + " areas x " + std::to_string(kFilesPerArea) + " files");
}
BENCHMARK(BM_AreaScanSysOp)->Unit(benchmark::kMillisecond)->Iterations(3);

// The highest resident set size the process has had so far, in kB, read from /proc; 0 when
// it cannot be read (the process has ended). The kernel's own account at exit (wait4) would
// count the memory of the process that spawned it, as the door was started from it.
long HighWaterKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// The door itself, headless (no terminal on its standard streams), as a SysOp's batch job
// runs it. Its run holds 2 s of fixed pauses (1 s after the mode's announcement, twice 0.5 s
// at the end of the scan), which the time per file leaves out.
void BM_DoorSysOpRun(benchmark::State& state) {
  constexpr double kFixedPausesSeconds = 2.0;
  LargeBoard& board = Board();
  long peakKb = 0;
  double scanSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, board.dir.path().c_str());
    for (int fd = 0; fd <= 2; ++fd)
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    std::string program = TOVRAN_BINARY;
    std::string mode = "/S";
    char* argv[] = {program.data(), mode.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      state.SkipWithError("cannot start the door");
      break;
    }
    // Sampled every few milliseconds while it runs; a high-water mark only grows.
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
      peakKb = std::max(peakKb, HighWaterKb(pid));
      usleep(2000);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    scanSeconds += seconds - kFixedPausesSeconds;
    if (done != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the door's SysOp run did not end with exit code 0");
      break;
    }
  }
  if (state.iterations() > 0) {
    state.counters["scan_us_per_file"] =
        scanSeconds * 1e6 / (static_cast<double>(state.iterations()) * kFiles);
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peakKb);
  state.SetLabel("tovran /S, " + std::to_string(kFiles) + " files, 2 s of pauses");
}
BENCHMARK(BM_DoorSysOpRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace tovran
