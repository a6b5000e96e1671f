// A child's process group and its end: what is left of the group is ended, and a descriptor
// tells when the child has ended.
#include "host/child_group.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdint>

#include "host/host_clock.h"
#include "host/host_signals.h"

namespace tovran {
namespace {

// How often the group is looked at while it is given its grace, and how long the door waits
// after SIGKILL for processes that are not its own to reap.
constexpr int kLookMs = 5;
constexpr int kAfterKillMs = 200;

// Reaps those of the group that are the door's children; true while any process of the group
// is still there (a zombie the door cannot reap counts).
bool GroupLeft(pid_t leader) {
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(-leader, &status, WNOHANG);
    if (done > 0) continue;
    if (done < 0 && errno == EINTR) continue;
    break;
  }
  return ::kill(-leader, 0) == 0 || errno == EPERM;
}

// Waits up to ms for the group to be gone; true when it is.
bool GoneWithin(pid_t leader, int ms) {
  const std::int64_t until = SteadyMs() + ms;
  while (GroupLeft(leader)) {
    if (SteadyMs() >= until) return false;
    SleepUnlessSignalled(kLookMs);
  }
  return true;
}

}  // namespace

int OpenChildExitFd(pid_t pid) {
#ifdef SYS_pidfd_open
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
#else
  (void)pid;
  return -1;
#endif
}

void AdoptOrphans() {
#if defined(__linux__) && defined(PR_SET_CHILD_SUBREAPER)
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

void SignalGroup(pid_t leader, int signalNumber) {
  if (leader <= 0) return;
  // A child whose group could not be made (or has gone) is signalled alone.
  if (::kill(-leader, signalNumber) != 0) ::kill(leader, signalNumber);
}

bool EndWhatIsLeft(pid_t leader, int graceMs) {
  if (leader <= 0 || !GroupLeft(leader)) return false;
  ::kill(-leader, SIGHUP);
  ::kill(-leader, SIGCONT);
  if (GoneWithin(leader, graceMs)) return true;
  ::kill(-leader, SIGKILL);
  GoneWithin(leader, kAfterKillMs);
  return true;
}

}  // namespace tovran
