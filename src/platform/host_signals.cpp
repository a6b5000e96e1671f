// Signal handling of the host process. The handlers only set a flag and write one byte to a
// pipe; everything else happens in the door's own loop when it next looks.
#include "platform/host_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace tovran {
namespace {

// A POSIX signal handler can reach nothing but these.
volatile std::sig_atomic_t gHangup = 0;
volatile std::sig_atomic_t gStop = 0;
int gWakePipe[2] = {-1, -1};

extern "C" void OnSignal(int signalNumber) {
  int savedErrno = errno;
  if (signalNumber == SIGHUP) {
    gHangup = 1;
  } else {
    gStop = 1;
  }
  if (gWakePipe[1] >= 0) {
    char byte = 1;
    // A full pipe already wakes every wait; the byte is not needed then.
    [[maybe_unused]] ssize_t n = ::write(gWakePipe[1], &byte, 1);
  }
  errno = savedErrno;
}

bool MakeWakePipe() {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  for (int fd : fds) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  gWakePipe[0] = fds[0];
  gWakePipe[1] = fds[1];
  return true;
}

}  // namespace

int InstallSignalHandling() {
  static const bool installed = [] {
    MakeWakePipe();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Blocking calls elsewhere (waiting for a child, file I/O) carry on; poll(2) is never
    // restarted, so a wait still returns at once.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGHUP, SIGTERM, SIGINT}) ::sigaction(signalNumber, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    return true;
  }();
  (void)installed;
  return gWakePipe[0];
}

int WakePipeFd() {
  return gWakePipe[0];
}

void DrainWakePipe() {
  if (gWakePipe[0] < 0) return;
  char buffer[64];
  while (::read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

void SleepUnlessSignalled(int milliseconds) {
  pollfd p{gWakePipe[0], POLLIN, 0};
  if (::poll(&p, gWakePipe[0] >= 0 ? 1 : 0, milliseconds) > 0) DrainWakePipe();
}

bool HangupSignalled() {
  return gHangup != 0;
}

bool StopSignalled() {
  return gStop != 0;
}

}  // namespace tovran
