// Waiting without spinning: one poll over the keyboard and the caller's line.
#include "host/host_idle.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/host_clock.h"
#include "host/host_keyboard.h"
#include "host/host_screen.h"

namespace tovran {
namespace {

// The shorter of a timeout and a deadline that lies ahead (a deadline already due is left to
// the code that polls for it, so a wait never shrinks to nothing).
int Sooner(int timeout, int deadline) {
  return deadline > 0 ? std::min(timeout, deadline) : timeout;
}

}  // namespace

void HostIdleWait::Watch(int fd) {
  if (fd >= 0 && std::find(watched_.begin(), watched_.end(), fd) == watched_.end())
    watched_.push_back(fd);
}

void HostIdleWait::Unwatch(int fd) {
  watched_.erase(std::remove(watched_.begin(), watched_.end(), fd), watched_.end());
}

void HostIdleWait::Wait(int maxMilliseconds) {
  for (auto& task : aroundWaits_) task();
  if (screen_) screen_->RefreshIfDue();
  int timeout = std::max(maxMilliseconds, 0);
  if (wakeAt_ >= 0) {
    std::int64_t nanos = wakeAt_ - SteadyNanos();
    // Rounded up: waking a little early would only find nothing due yet.
    std::int64_t ms = std::max<std::int64_t>((nanos + 999'999) / 1'000'000, 0);
    timeout = static_cast<int>(std::min<std::int64_t>(timeout, ms));
  }
  // Changes not yet drawn and an ESC waiting for the rest of its sequence end the wait early,
  // so neither is held back by a long wait.
  if (screen_) timeout = Sooner(timeout, screen_->MsUntilRefresh());
  if (keyboard_) timeout = Sooner(timeout, keyboard_->MsUntilEscape());

  std::vector<pollfd> fds;
  int keyboardFd = keyboard_ ? keyboard_->Fd() : -1;
  if (keyboardFd >= 0) fds.push_back({keyboardFd, POLLIN, 0});
  for (int fd : watched_) fds.push_back({fd, POLLIN, 0});
  if (alarmFd_ >= 0) fds.push_back({alarmFd_, POLLIN, 0});

  std::int64_t deadline = SteadyMs() + timeout;
  for (;;) {
    int left = static_cast<int>(std::max<std::int64_t>(deadline - SteadyMs(), 0));
    int ready = ::poll(fds.data(), fds.size(), left);
    if (ready < 0 && errno == EINTR) break;  // a signal may be news for the door
    if (ready <= 0) break;
    bool input = false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      short ev = fds[i].revents;
      if (ev & (POLLIN | POLLPRI)) input = true;
      // A keyboard that hangs up is news too: the keyboard finds out on its next read.
      if (ev && fds[i].fd == keyboardFd) input = true;
      // The alarm only wakes: what it stands for is kept elsewhere, so it is emptied here.
      if ((ev & POLLIN) && fds[i].fd == alarmFd_) {
        char buffer[64];
        while (::read(alarmFd_, buffer, sizeof buffer) > 0) {
        }
      }
    }
    if (input) break;
    // Only hang-ups on watched descriptors: they would end every poll at once, so they sit
    // out the rest of this wait (the line's owner sees the hang-up when it looks).
    fds.erase(
        std::remove_if(fds.begin(), fds.end(), [](const pollfd& p) { return p.revents != 0; }),
        fds.end());
    if (left == 0) break;
  }
  for (auto& task : aroundWaits_) task();
  if (screen_) screen_->RefreshIfDue();
  // Whatever woke the wait, the keyboard is looked at next time it is asked.
  if (keyboard_) keyboard_->LookAgain();
}

}  // namespace tovran
