// The relay between a protocol program's socket pair and the caller's telnet line.
#include "host/host_line_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "host/child_group.h"
#include "host/host_clock.h"
#include "host/host_serial_line.h"
#include "host/host_signals.h"

namespace tovran {
namespace {

// Bytes held for either side before the relay stops reading from the other, and the pieces
// it reads in: a transfer's stream crosses in a few large writes, not in many small ones.
constexpr std::size_t kHeld = 64 * 1024;
constexpr std::size_t kChunk = 16 * 1024;
// Without a process descriptor to wait on, the relay looks for the program's end this often.
constexpr int kReapSliceMs = 100;

// True once the program has ended; its status in *status.
bool Reaped(pid_t pid, int* status) {
  int st = 0;
  pid_t done = ::waitpid(pid, &st, WNOHANG);
  if (done == pid) {
    *status = st;
    return true;
  }
  if (done < 0 && errno != EINTR) {
    // Nobody left to wait for: reported as a failed run.
    *status = 255 << 8;
    return true;
  }
  return false;
}

bool Transient(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

void Erase(std::vector<std::uint8_t>& bytes, std::size_t count) {
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

ChildLineRelay::~ChildLineRelay() {
  if (doorFd_ >= 0) ::close(doorFd_);
  if (childFd_ >= 0) ::close(childFd_);
}

bool ChildLineRelay::Open() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  doorFd_ = pair[0];
  childFd_ = pair[1];
  // Only the door's end waits for nothing; the program gets a blocking line, as it expects.
  ::fcntl(doorFd_, F_SETFL, ::fcntl(doorFd_, F_GETFL) | O_NONBLOCK);
  return true;
}

void ChildLineRelay::Started() {
  if (childFd_ >= 0) ::close(childFd_);
  childFd_ = -1;
}

int ChildLineRelay::RunUntilExit(HostSerialLine& line, pid_t pid, int sideFd,
                                 const std::function<void()>& onSide) {
  if (!onSide) sideFd = -1;
  line.SetChildAttached(true);
  int pidFd = OpenChildExitFd(pid);
  std::vector<std::uint8_t> toChild;
  std::vector<std::uint8_t> toCaller;
  bool childReads = true;   // its input end is still open
  bool childWrites = true;  // its output has not ended
  int status = 0;
  std::uint8_t buffer[kChunk];
  for (;;) {
    // The caller's data, without telnet's commands (answered on the way), to the program.
    if (toChild.size() < kHeld) {
      std::size_t n = line.Read(buffer, std::min(kChunk, kHeld - toChild.size()));
      if (childReads) toChild.insert(toChild.end(), buffer, buffer + n);
    }
    if (!toChild.empty()) {
      ssize_t n = ::write(doorFd_, toChild.data(), toChild.size());
      if (n > 0) {
        Erase(toChild, static_cast<std::size_t>(n));
      } else if (n < 0 && !Transient(errno)) {
        childReads = false;  // it closed its input: what the caller sends goes nowhere
        toChild.clear();
      }
    }
    // The program's output, escaped, to the caller.
    if (childWrites && toCaller.size() < kHeld) {
      ssize_t n = ::read(doorFd_, buffer, std::min(kChunk, kHeld - toCaller.size()));
      if (n > 0) {
        toCaller.insert(toCaller.end(), buffer, buffer + n);
      } else if (n == 0 || !Transient(errno)) {
        childWrites = false;
      }
    }
    if (!toCaller.empty()) Erase(toCaller, line.Write(toCaller.data(), toCaller.size()));

    if (Reaped(pid, &status)) break;
    // A request to stop the door ends the program first, as a hang-up would but by SIGTERM.
    const bool stop = StopSignalled();
    if (stop || !line.Carrier()) {
      status = HangUp(pid, pidFd, stop && line.Carrier() ? SIGTERM : SIGHUP);
      if (pidFd >= 0) ::close(pidFd);
      line.SetChildAttached(false);
      return status;
    }

    std::vector<pollfd> fds;
    short lineEvents = POLLRDHUP;
    if (toChild.size() < kHeld && !line.HasPendingOutput()) lineEvents |= POLLIN;
    if (!toCaller.empty() || line.HasPendingOutput()) lineEvents |= POLLOUT;
    fds.push_back({line.Fd(), lineEvents, 0});
    short childEvents = 0;
    if (childWrites && toCaller.size() < kHeld) childEvents |= POLLIN;
    if (childReads && !toChild.empty()) childEvents |= POLLOUT;
    // A program that has closed its end would wake every poll with a hang-up: not watched.
    if (childEvents) fds.push_back({doorFd_, childEvents, 0});
    if (pidFd >= 0) fds.push_back({pidFd, POLLIN, 0});
    const std::size_t side = fds.size();
    if (sideFd >= 0) fds.push_back({sideFd, POLLIN, 0});
    int wake = WakePipeFd();
    if (wake >= 0) fds.push_back({wake, POLLIN, 0});
    int ready = ::poll(fds.data(), fds.size(), pidFd >= 0 ? -1 : kReapSliceMs);
    if (ready > 0 && wake >= 0 && (fds.back().revents & POLLIN)) DrainWakePipe();
    if (ready > 0 && sideFd >= 0 && fds[side].revents) {
      onSide();
      // Closed by the program (and whatever it started): nothing more can come.
      if (!(fds[side].revents & POLLIN)) sideFd = -1;
    }
  }
  // The program has ended; what it wrote last (sz's closing bytes) still goes to the caller.
  if (pidFd >= 0) ::close(pidFd);
  if (childWrites) {
    for (;;) {
      ssize_t n = ::read(doorFd_, buffer, sizeof buffer);
      if (n <= 0) break;
      toCaller.insert(toCaller.end(), buffer, buffer + n);
    }
  }
  // A request to stop the door ends the drain as it ends a prompt: the caller gets no more.
  std::int64_t lastProgress = SteadyMs();
  while ((!toCaller.empty() || line.HasPendingOutput()) && line.Carrier() && !StopSignalled() &&
         SteadyMs() - lastProgress < drainStallMs) {
    std::size_t n = toCaller.empty() ? 0 : line.Write(toCaller.data(), toCaller.size());
    if (n > 0) {
      Erase(toCaller, n);
      lastProgress = SteadyMs();
      continue;
    }
    line.WaitFor(true, 50);
  }
  line.SetChildAttached(false);
  return status;
}

// The caller has gone: the program loses its line and is told so, as a modem's hang-up would.
int ChildLineRelay::HangUp(pid_t pid, int pidFd, int signalNumber) {
  if (doorFd_ >= 0) ::close(doorFd_);
  doorFd_ = -1;
  SignalGroup(pid, signalNumber);
  int status = 0;
  std::int64_t deadline = SteadyMs() + hangupGraceMs;
  while (!Reaped(pid, &status)) {
    std::int64_t left = deadline - SteadyMs();
    if (left <= 0) {
      SignalGroup(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    if (pidFd >= 0) {
      pollfd p{pidFd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 1000)));
    } else {
      ::poll(nullptr, 0, static_cast<int>(std::min<std::int64_t>(left, 20)));
    }
  }
  return status;
}

}  // namespace tovran
