// Signal handling of the host process. The handlers only set a flag and write one byte to a
// pipe; everything else happens in the door's own loop when it next looks.
#include "host/host_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace tovran {
namespace {

// A POSIX signal handler can reach nothing but these.
volatile std::sig_atomic_t gHangup = 0;
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gResized = 0;
int gWakePipe[2] = {-1, -1};
PendingEvents* volatile gEvents = nullptr;

extern "C" void OnSignal(int signalNumber) {
  int savedErrno = errno;
  if (signalNumber == SIGHUP) {
    gHangup = 1;
  } else if (signalNumber == SIGWINCH) {
    gResized = 1;
  } else {
    gStop = 1;
  }
  if (PendingEvents* events = gEvents) events->Raise(PendingEvents::kSignal);
  if (gWakePipe[1] >= 0) {
    char byte = 1;
    // A full pipe already wakes every wait; the byte is not needed then.
    [[maybe_unused]] ssize_t n = ::write(gWakePipe[1], &byte, 1);
  }
  errno = savedErrno;
}

// Every signal whose default action ends the process and that can be caught, but for the
// three that end the run in order (SIGHUP, SIGTERM, SIGINT) and SIGPIPE, which is ignored.
constexpr int kFatalSignals[] = {
    SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,
    SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
};
struct sigaction gPreviousFatal[std::size(kFatalSignals)];

struct SavedDescriptor {
  volatile std::sig_atomic_t used = 0;
  int fd = -1;
  bool hasModes = false;
  termios modes{};
  int flags = -1;
};
SavedDescriptor gSaved[4];
void (*gHooks[4])() = {};

// Room to run on when the stack itself has overflowed.
alignas(16) char gAlternateStack[64 * 1024];

// Files being made, erased when the door is killed before it has finished them.
struct FileToErase {
  volatile std::sig_atomic_t used = 0;
  char path[4096] = {};
};
FileToErase gToErase[8];

void PutThingsBack() {
  for (auto* hook : gHooks) {
    if (hook) hook();
  }
  for (FileToErase& f : gToErase) {
    if (f.used) ::unlink(f.path);
  }
  for (SavedDescriptor& d : gSaved) {
    if (!d.used) continue;
    if (d.hasModes) ::tcsetattr(d.fd, TCSANOW, &d.modes);
    if (d.flags != -1) ::fcntl(d.fd, F_SETFL, d.flags);
  }
}

extern "C" void OnFatalSignal(int signalNumber) {
  int savedErrno = errno;
  PutThingsBack();
  // The signal takes its course as if the door had never caught it: whatever handled it
  // before (the default action, a sanitizer) gets it once this handler returns.
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (kFatalSignals[i] == signalNumber) ::sigaction(signalNumber, &gPreviousFatal[i], nullptr);
  }
  ::raise(signalNumber);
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

void RaiseOnSignal(PendingEvents* events) {
  gEvents = events;
  if (events && (gStop || gHangup || gResized)) events->Raise(PendingEvents::kSignal);
}

int InstallSignalHandling() {
  static const bool installed = [] {
    MakeWakePipe();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Blocking calls elsewhere (waiting for a child, file I/O) carry on; poll(2) is never
    // restarted, so a wait still returns at once.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGHUP, SIGTERM, SIGINT, SIGWINCH})
      ::sigaction(signalNumber, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    return true;
  }();
  (void)installed;
  InstallFatalSignalHandling();
  return gWakePipe[0];
}

void InstallFatalSignalHandling() {
  static const bool installed = [] {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
      stack_t ours{};
      ours.ss_sp = gAlternateStack;
      ours.ss_size = sizeof gAlternateStack;
      ::sigaltstack(&ours, nullptr);
    }
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
      ::sigaction(kFatalSignals[i], nullptr, &gPreviousFatal[i]);
      // A signal the door was started with ignored stays ignored.
      if (gPreviousFatal[i].sa_handler == SIG_IGN && !(gPreviousFatal[i].sa_flags & SA_SIGINFO))
        continue;
      ::sigaction(kFatalSignals[i], &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

int RestoreOnFatalSignal(int fd, const termios* modes, int flags) {
  for (int slot = 0; slot < static_cast<int>(std::size(gSaved)); ++slot) {
    SavedDescriptor& d = gSaved[slot];
    if (d.used) continue;
    d.fd = fd;
    d.hasModes = modes != nullptr;
    if (modes) d.modes = *modes;
    d.flags = flags;
    d.used = 1;
    InstallFatalSignalHandling();
    return slot;
  }
  return -1;
}

void ForgetOnFatalSignal(int slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(gSaved))) gSaved[slot].used = 0;
}

void RunOnFatalSignal(void (*hook)()) {
  for (auto*& h : gHooks) {
    if (h == hook) return;
  }
  for (auto*& h : gHooks) {
    if (!h) {
      h = hook;
      break;
    }
  }
  InstallFatalSignalHandling();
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

bool TakeResizeSignal() {
  if (!gResized) return false;
  gResized = 0;
  return true;
}

bool HangupSignalled() {
  return gHangup != 0;
}

bool StopSignalled() {
  return gStop != 0;
}

bool StopOrHangupSignalled() {
  return (gStop | gHangup) != 0;
}

int EraseOnFatalSignal(const std::string& hostPath) {
  if (hostPath.empty() || hostPath.size() >= sizeof gToErase[0].path) return -1;
  for (int slot = 0; slot < static_cast<int>(std::size(gToErase)); ++slot) {
    FileToErase& f = gToErase[slot];
    if (f.used) continue;
    hostPath.copy(f.path, hostPath.size());
    f.path[hostPath.size()] = '\0';
    f.used = 1;
    InstallFatalSignalHandling();
    return slot;
  }
  return -1;
}

void ForgetErasing(int slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(gToErase))) gToErase[slot].used = 0;
}

}  // namespace tovran
