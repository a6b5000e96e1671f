// The cost of the local screen during a long scan: record counters written and backed over,
// drawn on a terminal stand-in (/dev/null) under the repaint rate limit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "host/host_screen.h"

namespace tovran {
namespace {

// One record counter: three digits, then three backspaces to write the next over it.
void BM_RecordCounters(benchmark::State& state) {
  int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  HostScreen screen(fd);
  screen.SetWindow(1, 1, 80, 23);
  screen.GotoXY(30, 23);
  for (auto _ : state) {
    screen.Write("123");
    screen.Write("\b\b\b");
  }
  screen.Finish();
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per counter (two writes)");
}
BENCHMARK(BM_RecordCounters)->Iterations(100000);

// A repaint after the window scrolled a full line of text: the most one paint sends.
void BM_RepaintAfterScroll(benchmark::State& state) {
  int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::int64_t now = 0;
  HostScreen screen(fd, [&now] { return now; });
  screen.SetWindow(1, 1, 80, 23);
  for (int row = 1; row <= 23; ++row) {
    screen.GotoXY(1, row);
    screen.SetAttribute(static_cast<std::uint8_t>(row % 15 + 1));
    screen.Write("Scanning area " + std::to_string(row) + " of the file base...");
  }
  screen.Present();
  for (auto _ : state) {
    screen.Write("\r\nAnother line of the listing, " + std::to_string(now));
    now += HostScreen::kRefreshMs;
    screen.Present();
  }
  screen.Finish();
  ::close(fd);
}
BENCHMARK(BM_RepaintAfterScroll);

}  // namespace
}  // namespace tovran
