// The console children's pseudo-terminal and its pump.
#include "host/host_child_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/host_clock.h"

namespace tovran {
namespace {

// What one round of the pump takes at most, in bytes and in time.
constexpr std::size_t kRoundBytes = 64 * 1024;
constexpr int kRoundMs = 10;
// What is taken in after the child has ended, at most.
constexpr std::size_t kLastOutputBytes = 256 * 1024;

}  // namespace

PtyChildTerminal::PtyChildTerminal(HostScreen& screen, int keyboardFd)
    : screen_(screen), keyboardFd_(keyboardFd) {}

PtyChildTerminal::~PtyChildTerminal() {
  if (master_ >= 0) ::close(master_);
}

std::string PtyChildTerminal::Open() {
  Close();
  int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  const char* name = (::grantpt(fd) == 0 && ::unlockpt(fd) == 0) ? ::ptsname(fd) : nullptr;
  if (!name) {
    ::close(fd);
    return {};
  }
  std::string path = name;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // The PC's screen: a child that asks for the size gets 80 x 25.
  winsize size{};
  size.ws_col = kScreenColumns;
  size.ws_row = kScreenRows;
  ::ioctl(fd, TIOCSWINSZ, &size);
  // Line editing, echo and ^C as a terminal starts with; a new line is CR LF on the screen.
  termios modes{};
  if (::tcgetattr(fd, &modes) == 0) {
    modes.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_iflag |= ICRNL;
    ::tcsetattr(fd, TCSANOW, &modes);
  }
  master_ = fd;
  feed_ = std::make_unique<ChildScreenFeed>(screen_);
  lastLine_.Clear();
  return path;
}

std::vector<int> PtyChildTerminal::WatchFds() const {
  std::vector<int> fds;
  if (master_ >= 0) fds.push_back(master_);
  if (master_ >= 0 && keyboardFd_ >= 0) fds.push_back(keyboardFd_);
  return fds;
}

int PtyChildTerminal::WakeInMs() {
  return master_ >= 0 ? screen_.MsUntilRefresh() : -1;
}

bool PtyChildTerminal::TakeOutput(std::size_t maxBytes, int maxMs) {
  char buffer[4096];
  const std::int64_t until = SteadyMs() + maxMs;
  std::size_t taken = 0;
  // Only so much per round, however fast the child writes: the wait around the pump looks at
  // signals, the caller's line and the clock between rounds.
  while (taken < maxBytes) {
    ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, maxBytes - taken));
    if (n > 0) {
      feed_->Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      lastLine_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      taken += static_cast<std::size_t>(n);
      if (SteadyMs() >= until) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN: nothing more for now; EIO or 0: the child's end is closed.
    return n < 0 && errno == EAGAIN;
  }
  return true;
}

void PtyChildTerminal::PassKeys() {
  if (keyboardFd_ < 0) return;
  for (int round = 0; round < 16; ++round) {
    pollfd p{keyboardFd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    char buffer[256];
    ssize_t n = ::read(keyboardFd_, buffer, sizeof buffer);
    if (n <= 0) return;
    // A key the child's terminal has no room for is lost, as on a full keyboard buffer.
    [[maybe_unused]] ssize_t written = ::write(master_, buffer, static_cast<std::size_t>(n));
  }
}

void PtyChildTerminal::Pump() {
  if (master_ < 0) return;
  TakeOutput(kRoundBytes, kRoundMs);
  PassKeys();
  screen_.RefreshIfDue();
}

void PtyChildTerminal::Close() {
  if (master_ < 0) return;
  // What the child printed last; a terminal still flooded by something else is not waited on.
  TakeOutput(kLastOutputBytes, kRoundMs * 10);
  feed_->Finish();
  feed_.reset();
  ::close(master_);
  master_ = -1;
  screen_.Present();
}

}  // namespace tovran
