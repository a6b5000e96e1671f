// The cost of a console child's output on the door's screen, per byte, for the floods a child
// can write: plain text, clears of the screen with or without text between them. A flood of
// clears must cost no more than a flood of text, so that no output makes the door deaf.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "host/child_screen_feed.h"
#include "host/host_screen.h"

namespace tovran {
namespace {

std::string Repeated(const std::string& piece, std::size_t size) {
  std::string out;
  while (out.size() < size) out += piece;
  return out;
}

// One round of the pump's size fed at a time, drawn on a terminal stand-in (/dev/null).
void FeedFlood(benchmark::State& state, const std::string& piece) {
  int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  HostScreen screen(fd);
  const std::string round = Repeated(piece, 64 * 1024);
  {
    ChildScreenFeed feed(screen);
    for (auto _ : state) {
      feed.Feed(round);
      screen.RefreshIfDue();
    }
    feed.Finish();
  }
  screen.Finish();
  ::close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * round.size()));
}

void BM_FloodOfText(benchmark::State& state) {
  FeedFlood(state, "adding: NEWFILES.TXT (deflated 61%)\r\n");
}
BENCHMARK(BM_FloodOfText);

// What yes(1) prints: a scroll of the whole screen every two bytes.
void BM_FloodOfShortLines(benchmark::State& state) {
  FeedFlood(state, "y\n");
}
BENCHMARK(BM_FloodOfShortLines);

void BM_FloodOfClears(benchmark::State& state) {
  FeedFlood(state, "\x1b[2J");
}
BENCHMARK(BM_FloodOfClears);

void BM_FloodOfClearsAndNewLines(benchmark::State& state) {
  FeedFlood(state, "\x1b[2J\n");
}
BENCHMARK(BM_FloodOfClearsAndNewLines);

void BM_FloodOfClearsAndText(benchmark::State& state) {
  FeedFlood(state, "\x1b[2Jx");
}
BENCHMARK(BM_FloodOfClearsAndText);

}  // namespace
}  // namespace tovran
