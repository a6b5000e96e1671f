// What a door costs while it waits at a prompt: the built door on a pseudo-terminal, left at
// the first menu for 30 seconds, its CPU time read from /proc. Through the FOSSIL and through
// the emulated UART, whose emulation must sleep as well.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/caller_line.h"

namespace tovran::testing {
namespace {

constexpr int kIdleSeconds = 30;

// The door binary beside this benchmark in the build folder.
std::string DoorBinary() {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + "tovran";
}

// User and system time of a process so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void IdleAtPrompt(benchmark::State& state, const char* lineSetting) {
  for (auto _ : state) {
    TempDir dir;
    FixtureSet fixture = CallerFixture();
    WriteFixtureSet(fixture, dir.path());
    PtyPair pty;
    auto settings = DriveSettings(fixture, dir.path());
    settings[lineSetting] = pty.slavePath();
    DoorProcess door(DoorBinary(), dir.path(), settings);
    std::string opening = pty.ReadUntil(")uit to BBS :");
    if (opening.find(")uit to BBS :") == std::string::npos) {
      state.SkipWithError("the door did not reach its first menu");
      return;
    }
    double before = CpuSeconds(door.pid());
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double used = CpuSeconds(door.pid()) - before;
    state.counters["cpu_percent_of_a_core"] = 100.0 * used / wall;
    state.counters["cpu_ms"] = used * 1000.0;
    pty.HangUp();
    door.WaitForExit();
  }
}

void BM_IdleAtPromptFossil(benchmark::State& state) {
  IdleAtPrompt(state, "TOVRAN_COM1");
}
void BM_IdleAtPromptUart(benchmark::State& state) {
  IdleAtPrompt(state, "TOVRAN_UART1");
}
BENCHMARK(BM_IdleAtPromptFossil)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleAtPromptUart)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tovran::testing
