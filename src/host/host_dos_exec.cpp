// Child programs on POSIX: program lookup, the argument vector, the child's standard streams,
// the spawn and the wait, and the drives' free space.
#include "host/host_dos_exec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/child_group.h"
#include "host/host_clock.h"
#include "host/host_line_relay.h"
#include "host/host_serial_line.h"
#include "host/host_signals.h"
#include "host/last_line.h"
#include "platform/files.h"
#include "util/ascii.h"

extern char** environ;

namespace tovran {
namespace {

// The door's memory block as the host reports it: nominal, since the host does not shrink
// the process for a child. What counts is that the runner's resize calls are answered.
constexpr std::uint32_t kHostBlockParagraphs = 0x9000;

// How long a child may take to end after the door has passed a stop or a hang-up on to it.
constexpr int kChildGraceMs = 3000;

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool HasDirectory(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
         (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':');
}

// The name without a DOS program extension, lower-cased in its last component; empty when
// the name has no such extension.
std::string WithoutDosExtension(std::string_view name) {
  if (name.size() < 5 || name[name.size() - 4] != '.') return {};
  std::string ext;
  for (char c : name.substr(name.size() - 3)) ext.push_back(AsciiUpper(c));
  if (ext != "EXE" && ext != "COM" && ext != "BAT") return {};
  std::string stem(name.substr(0, name.size() - 4));
  std::size_t last = stem.find_last_of("/\\:");
  std::size_t from = last == std::string::npos ? 0 : last + 1;
  for (std::size_t i = from; i < stem.size(); ++i) stem[i] = AsciiLower(stem[i]);
  return stem;
}

enum class Probe { kMissing, kNotExecutable, kRunnable };

Probe ProbeFile(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return Probe::kMissing;
  if (!S_ISREG(st.st_mode) || ::access(hostPath.c_str(), X_OK) != 0) return Probe::kNotExecutable;
  return Probe::kRunnable;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
}

// A directory as one canonical spelling, without a trailing separator.
std::filesystem::path CanonicalDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::weakly_canonical(path, ec);
  if (ec) return {};
  dir = dir.lexically_normal();
  if (!dir.has_filename() && dir != dir.root_path()) dir = dir.parent_path();
  return dir;
}

// The door's current directory on the host.
std::string CurrentHostDirectory(const DosPaths& paths) {
  return Absolute(paths.Resolve("."));
}

bool SameFile(int fdA, int fdB) {
  struct stat a, b;
  if (fdA < 0 || fdB < 0 || ::fstat(fdA, &a) != 0 || ::fstat(fdB, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int DosErrorFromSpawn(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return DosNumber(kDosFileNotFound);
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
      return kDosNotEnoughMemory;
    case ENOEXEC:
      return kDosBadFormat;
    default:
      return DosNumber(kDosAccessDenied);
  }
}

int ExitCodeFromStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    int code = kSignalExitBase + WTERMSIG(status);
    return code > 255 ? 255 : code;
  }
  return kNotStartedExitCode;
}

// While the door waits for a child, the keyboard's interrupt and quit belong to the child, as
// with system(3): ^C on the console ends the program the SysOp sees running, not the door.
class InteractiveSignalsIgnored {
 public:
  InteractiveSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &savedInt_);
    ::sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~InteractiveSignalsIgnored() {
    ::sigaction(SIGINT, &savedInt_, nullptr);
    ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  InteractiveSignalsIgnored(const InteractiveSignalsIgnored&) = delete;
  InteractiveSignalsIgnored& operator=(const InteractiveSignalsIgnored&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

// The caller's side of the line is gone: a pseudo-terminal's far end closed, a socket's peer
// shut down, a serial line hung up. Only hang-up events are asked for, so what the child has
// yet to read stays where it is.
bool LineHungUp(int lineFd) {
  if (lineFd < 0) return false;
  pollfd p{lineFd, POLLRDHUP, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLHUP | POLLRDHUP)) != 0;
}

// A caller who hung up on a socket line: the socket is shut down for everybody who holds it,
// so that a program reading or writing the line learns it at once, as it would from a
// pseudo-terminal or a modem line that hung up, instead of at its next timeout.
void CutOffLine(int lineFd) {
  struct stat st {};
  if (lineFd >= 0 && ::fstat(lineFd, &st) == 0 && S_ISSOCK(st.st_mode))
    ::shutdown(lineFd, SHUT_RDWR);
}

// A child's error stream read through a pipe of the door's: passed on to the door's own
// standard error (unless that is the caller's line) and its last line kept for the log.
class ErrorTap {
 public:
  // False when no pipe could be made: the child then writes where it did before.
  bool Open(bool forward) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    forward_ = forward;
    return true;
  }
  ~ErrorTap() {
    if (readFd_ >= 0) ::close(readFd_);
    CloseWriteEnd();
  }
  int ReadFd() const { return readFd_; }
  int WriteFd() const { return writeFd_; }
  // Once the child has its copy.
  void CloseWriteEnd() {
    if (writeFd_ >= 0) ::close(writeFd_);
    writeFd_ = -1;
  }
  void Take() {
    if (readFd_ < 0) return;
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(readFd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      const std::string_view bytes(buffer, static_cast<std::size_t>(n));
      if (forward_) {
        // What cannot be passed on is lost, as it would be on a full terminal.
        [[maybe_unused]] ssize_t written = ::write(2, bytes.data(), bytes.size());
      }
      last_.Feed(bytes);
    }
  }
  std::string Said() const { return last_.Text(); }

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  bool forward_ = false;
  LastLine last_;
};

// Waits for the child. A stop request (SIGTERM) or a hang-up (SIGHUP, or the caller's line
// gone) that comes meanwhile is passed on to the child's whole group, with SIGKILL after the
// grace time, so that the door can end as the signal means. The status of waitpid, or -1.
// Without a descriptor for the child's end the wait looks again every few milliseconds.
int WaitForChild(pid_t pid, int lineFd, ChildTerminal* terminal, ErrorTap* tap) {
  const int exitFd = OpenChildExitFd(pid);
  int forwarded = 0;
  std::int64_t killAt = -1;
  int status = -1;
  for (;;) {
    pid_t waited = ::waitpid(pid, &status, WNOHANG);
    if (waited == pid) break;
    if (waited < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    const std::int64_t now = SteadyMs();
    if (forwarded == 0) {
      if (HangupSignalled() || LineHungUp(lineFd)) {
        forwarded = SIGHUP;
      } else if (StopSignalled()) {
        forwarded = SIGTERM;
      }
      if (forwarded == SIGHUP) CutOffLine(lineFd);
      if (forwarded != 0) {
        SignalGroup(pid, forwarded);
        killAt = now + kChildGraceMs;
      }
    } else if (killAt >= 0 && now >= killAt) {
      SignalGroup(pid, SIGKILL);
      killAt = -1;
    }
    int timeout = exitFd >= 0 ? -1 : 20;
    auto atMost = [&timeout](int ms) {
      if (ms >= 0) timeout = timeout < 0 ? ms : std::min(timeout, ms);
    };
    if (killAt >= 0) atMost(static_cast<int>(killAt - now));
    std::vector<pollfd> fds{{WakePipeFd(), POLLIN, 0},
                            {exitFd, POLLIN, 0},
                            {forwarded == 0 ? lineFd : -1, POLLRDHUP, 0}};
    if (terminal) {
      for (int fd : terminal->WatchFds()) fds.push_back({fd, POLLIN, 0});
      atMost(terminal->WakeInMs());
    }
    if (tap && tap->ReadFd() >= 0) fds.push_back({tap->ReadFd(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), timeout) > 0 && (fds[0].revents & POLLIN)) DrainWakePipe();
    if (terminal) terminal->Pump();
    if (tap) tap->Take();
  }
  if (exitFd >= 0) ::close(exitFd);
  if (tap) tap->Take();
  return status;
}

// Every child gets a session of its own, where the system can make one at the spawn; a group
// of its own otherwise.
#ifdef POSIX_SPAWN_SETSID
constexpr short kOwnSession = POSIX_SPAWN_SETSID;
#else
constexpr short kOwnSession = POSIX_SPAWN_SETPGROUP;
#endif

// The foreground group of the terminal on fd, -1 when fd is not the door's terminal.
pid_t ForegroundOf(int fd) {
  return ::isatty(fd) ? ::tcgetpgrp(fd) : -1;
}

// Makes group the foreground of the terminal on fd. The door may be in the background when it
// takes the terminal back, so the stop that would bring is held off meanwhile; a child stopped
// for reading before it had the terminal goes on.
void HandTerminal(int fd, pid_t group) {
  sigset_t block, saved;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &block, &saved);
  ::tcsetpgrp(fd, group);
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (group != ::getpgrp()) ::kill(-group, SIGCONT);
}

// Spawn settings released on every way out.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// How the child's standard streams were set up: what Execute must do around the spawn.
struct ChildStreams {
  // The child is on the door's own terminal (the SysOp's, not the caller's line), where the
  // door is the foreground: it stays in the door's session, in a group of its own that is the
  // terminal's foreground while it runs, so ^C typed there reaches it, as from a shell, and
  // it may read the terminal. Every other child leads a session of its own.
  bool doorTerminal = false;
  int savedLineFlags = -1;  // the caller's line's status flags to put back after it, or -1
};

// Decides where the child's standard streams lead, the first case that fits winning: a
// console child's own pseudo-terminal (childTerminal) on all three;
// the caller's line through the relay, the relay's end (relayFd) on stdin and stdout and the
// caller's descriptor closed in the child; the caller's line direct, lineFd on stdin and
// stdout, made blocking while the child runs; otherwise the door's own streams, where any of
// them that is the caller's line becomes /dev/null. Outside the console case a stderr that is
// the caller's line becomes /dev/null as well.
ChildStreams WireChildStreams(posix_spawn_file_actions_t& actions, ChildStdio stdio,
                              const std::string& childTerminal, int relayFd, int lineFd) {
  ChildStreams streams;
  if (!childTerminal.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, childTerminal.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
  } else if (relayFd >= 0) {
    // The program's line is its end of the relay; the caller's own descriptor is not its to
    // touch.
    posix_spawn_file_actions_adddup2(&actions, relayFd, 0);
    posix_spawn_file_actions_adddup2(&actions, relayFd, 1);
    if (lineFd > 2) posix_spawn_file_actions_addclose(&actions, lineFd);
  } else if (stdio == ChildStdio::kCallerLine && lineFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, lineFd, 0);
    posix_spawn_file_actions_adddup2(&actions, lineFd, 1);
    // A protocol program expects a blocking line; the door's own reads may not.
    streams.savedLineFlags = ::fcntl(lineFd, F_GETFL);
    if (streams.savedLineFlags >= 0 && (streams.savedLineFlags & O_NONBLOCK)) {
      ::fcntl(lineFd, F_SETFL, streams.savedLineFlags & ~O_NONBLOCK);
    } else {
      streams.savedLineFlags = -1;
    }
  } else {
    for (int fd : {0, 1}) {
      if (SameFile(fd, lineFd))
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    }
    streams.doorTerminal = !SameFile(0, lineFd) && ForegroundOf(0) == ::getpgrp();
  }
  // Whatever a child writes to its error stream must not land in the caller's data.
  if (childTerminal.empty() && SameFile(2, lineFd))
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_RDWR, 0);
  return streams;
}

class HostDosExec : public DosExec {
 public:
  HostDosExec(const DosPaths& paths, std::string searchPath, std::function<int()> callerLineFd,
              std::function<HostSerialLine*()> relayedLine, ChildTerminal* terminal)
      : paths_(paths),
        searchPath_(std::move(searchPath)),
        callerLineFd_(std::move(callerLineFd)),
        relayedLine_(std::move(relayedLine)),
        terminal_(terminal) {}

  int Execute(std::string_view program, std::string_view commandTail, ChildStdio stdio,
              const std::vector<std::string>& ownPaths, const std::string& runBeside) override;
  std::uint32_t MemoryBlockParagraphs() const override { return block_; }
  int ResizeMemory(std::uint32_t paragraphs) override {
    block_ = paragraphs;
    return DosNumber(kDosOk);
  }
  std::int64_t FreeSpace(int drive) override;
  char CurrentDrive() override;
  int LastExitCode() const override { return lastExitCode_; }
  std::string LastProblem() const override { return problem_; }
  ChildEnding LastEnding() const override { return lastEnding_; }
  std::vector<std::string> LastCommand() const override { return command_; }
  std::string ProgramProblem(std::string_view program) const override;
  std::string LastOutputLine() const override { return outputLine_; }

 private:
  int LineFd() const { return callerLineFd_ ? callerLineFd_() : -1; }
  int Fail(int error) {
    lastExitCode_ = kNotStartedExitCode;
    lastEnding_ = ChildEnding::kNotStarted;
    return error;
  }

  const DosPaths& paths_;
  const std::string searchPath_;
  std::function<int()> callerLineFd_;
  std::function<HostSerialLine*()> relayedLine_;
  ChildTerminal* terminal_;
  std::uint32_t block_ = kHostBlockParagraphs;
  int lastExitCode_ = 0;
  std::string problem_;
  ChildEnding lastEnding_ = ChildEnding::kNormal;
  std::vector<std::string> command_;
  std::string outputLine_;
};

// What the SysOp is told when a program cannot be started: the program as configured and
// where it was looked for on this machine.
std::string LookupProblem(const DosPaths& paths, std::string_view program, int error,
                          std::string_view searchPath) {
  std::string name(TrimBlanks(program));
  if (name.empty()) return "no program named to run";
  std::string where =
      HasDirectory(name) ? Absolute(paths.Resolve(name)) : "PATH (" + std::string(searchPath) + ")";
  if (error == DosNumber(kDosAccessDenied))
    return "cannot run " + name + ": " + (HasDirectory(name) ? where : "found in " + where) +
           ", but not executable";
  return "cannot run " + name + ": " +
         (HasDirectory(name) ? where + " does not exist" : "not found in " + where);
}

std::string HostDosExec::ProgramProblem(std::string_view program) const {
  const std::string_view searchPath = searchPath_;
  ProgramLookup found = FindProgram(paths_, program, searchPath);
  return found.error == 0 ? "" : LookupProblem(paths_, program, found.error, searchPath);
}

int HostDosExec::Execute(std::string_view program, std::string_view commandTail, ChildStdio stdio,
                         const std::vector<std::string>& ownPaths, const std::string& runBeside) {
  const std::string_view searchPath = searchPath_;
  problem_.clear();
  command_.clear();
  outputLine_.clear();
  ProgramLookup found = FindProgram(paths_, program, searchPath);
  if (found.error != 0) {
    problem_ = LookupProblem(paths_, program, found.error, searchPath);
    return Fail(found.error);
  }

  std::vector<std::string> args = HostArguments(paths_, commandTail, ownPaths, runBeside);
  std::vector<char*> argv;
  argv.push_back(found.hostPath.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  command_.push_back(found.hostPath);
  command_.insert(command_.end(), args.begin(), args.end());

  SpawnSetup spawn;
  std::string directory = ChildFolder(paths_, ownPaths, runBeside);
  posix_spawn_file_actions_addchdir_np(&spawn.actions, directory.c_str());

  int lineFd = LineFd();
  // A console child gets a terminal of the door's own, in a session of its own with that
  // terminal as its controlling one, so that ^C typed at it reaches the child alone.
  std::string childTerminal;
  if (stdio == ChildStdio::kConsole && terminal_) childTerminal = terminal_->Open();
  short spawnFlags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | kOwnSession;
  HostSerialLine* relayed =
      stdio == ChildStdio::kCallerLine && relayedLine_ ? relayedLine_() : nullptr;
  ChildLineRelay relay;
  if (relayed && !relay.Open()) return Fail(DosNumber(kDosTooManyOpenFiles));
  const ChildStreams streams =
      WireChildStreams(spawn.actions, stdio, childTerminal, relayed ? relay.ChildFd() : -1, lineFd);
  if (streams.doorTerminal) {
    spawnFlags = static_cast<short>((spawnFlags & ~kOwnSession) | POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&spawn.attributes, 0);
  }
  // A child with no terminal of the door's writes its complaints to its error stream: they go
  // on where they went, and the last line is kept for the log.
  ErrorTap tap;
  const bool tapped = childTerminal.empty() && tap.Open(!SameFile(2, lineFd));
  if (tapped) posix_spawn_file_actions_adddup2(&spawn.actions, tap.WriteFd(), 2);

  // The child starts with the system's own signal handling, not the door's.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&spawn.attributes, &none);
  posix_spawnattr_setsigdefault(&spawn.attributes, &defaults);
  posix_spawnattr_setflags(&spawn.attributes, spawnFlags);

  InteractiveSignalsIgnored interactive;
  pid_t pid = -1;
  int rc = posix_spawn(&pid, found.hostPath.c_str(), &spawn.actions, &spawn.attributes, argv.data(),
                       environ);
  tap.CloseWriteEnd();
  int result = DosNumber(kDosOk);
  if (rc == 0 && streams.doorTerminal) HandTerminal(0, pid);
  if (rc != 0) {
    problem_ = "cannot run " + found.hostPath + ": " + std::strerror(rc);
    result = Fail(DosErrorFromSpawn(rc));
  } else if (relayed) {
    relay.Started();
    const int status =
        relay.RunUntilExit(*relayed, pid, tapped ? tap.ReadFd() : -1, [&tap] { tap.Take(); });
    if (tapped) tap.Take();
    lastExitCode_ = ExitCodeFromStatus(status);
    lastEnding_ = WIFEXITED(status) ? ChildEnding::kNormal : ChildEnding::kBroken;
  } else {
    const int status = WaitForChild(pid, lineFd, childTerminal.empty() ? nullptr : terminal_,
                                    tapped ? &tap : nullptr);
    lastExitCode_ = status != -1 ? ExitCodeFromStatus(status) : kNotStartedExitCode;
    lastEnding_ = status != -1 && WIFEXITED(status) ? ChildEnding::kNormal : ChildEnding::kBroken;
  }
  // Nothing the child started outlives it: before the door goes on (or hands the line back),
  // what is left of its group is ended.
  if (rc == 0) EndWhatIsLeft(pid, kChildGraceMs);
  if (streams.doorTerminal) HandTerminal(0, ::getpgrp());
  if (!childTerminal.empty()) {
    terminal_->Close();
    outputLine_ = terminal_->LastOutputLine();
  } else if (tapped) {
    outputLine_ = tap.Said();
  }
  if (streams.savedLineFlags >= 0) ::fcntl(lineFd, F_SETFL, streams.savedLineFlags);
  return result;
}

std::int64_t HostDosExec::FreeSpace(int drive) {
  if (drive < 0 || drive > 26) return -1;
  std::string directory;
  if (drive == 0 || drive == CurrentDrive() - 'A' + 1) {
    directory = CurrentHostDirectory(paths_);
  } else {
    std::string root(1, static_cast<char>('A' + drive - 1));
    root.append(":\\");
    directory = paths_.Resolve(root);
  }
  struct statvfs vfs;
  if (::statvfs(directory.c_str(), &vfs) != 0) return -1;
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

// The drive whose directory holds the current directory; the deepest one when several do.
// A drive that stands for the host's root says nothing, and "C" is the door's drive then.
char HostDosExec::CurrentDrive() {
  std::filesystem::path cwd = CanonicalDirectory(CurrentHostDirectory(paths_));
  char best = 'C';
  std::size_t bestLength = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string root(1, letter);
    root.append(":\\");
    std::filesystem::path dir = CanonicalDirectory(paths_.Resolve(root));
    if (dir.empty() || dir == dir.root_path()) continue;
    auto [dirEnd, cwdAt] = std::mismatch(dir.begin(), dir.end(), cwd.begin(), cwd.end());
    if (dirEnd != dir.end()) continue;
    std::size_t length = dir.string().size();
    if (length > bestLength) {
      best = letter;
      bestLength = length;
    }
  }
  return best;
}

}  // namespace

bool HasDrivePrefix(std::string_view argument) {
  return argument.size() >= 2 && IsAsciiLetter(argument[0]) && argument[1] == ':';
}

namespace {

bool Beside(const std::vector<std::string>& ownPaths, const std::string& runBeside) {
  return !runBeside.empty() &&
         std::find(ownPaths.begin(), ownPaths.end(), runBeside) != ownPaths.end();
}

}  // namespace

std::vector<std::string> HostArguments(const DosPaths& paths, std::string_view tail,
                                       const std::vector<std::string>& ownPaths,
                                       const std::string& runBeside) {
  const bool beside = Beside(ownPaths, runBeside);
  std::vector<std::string> args = SplitCommandTail(tail);
  for (std::string& a : args) {
    // A SysOp's switch is his own text: "-x\*.BAK" or "/tmp" mean what they say to the
    // program; only the door knows which arguments are its files.
    const bool own = std::find(ownPaths.begin(), ownPaths.end(), a) != ownPaths.end();
    if (!own && !HasDrivePrefix(a)) continue;
    const bool bare = beside && a == runBeside;
    a = paths.Resolve(a);
    if (bare) {
      a = std::filesystem::path(a).filename().string();
      // A bare name the program would take for one of its switches is given from its folder.
      if (!a.empty() && a.front() == '-') a = "./" + a;
    } else if (beside) {
      a = Absolute(a);
    }
  }
  return args;
}

std::string ChildFolder(const DosPaths& paths, const std::vector<std::string>& ownPaths,
                        const std::string& runBeside) {
  if (!Beside(ownPaths, runBeside)) return CurrentHostDirectory(paths);
  std::filesystem::path file(Absolute(paths.Resolve(runBeside)));
  return file.parent_path().string();
}

ProgramLookup FindProgram(const DosPaths& paths, std::string_view program,
                          std::string_view searchPath) {
  std::string_view name = TrimBlanks(program);
  if (name.empty()) return {"", DosNumber(kDosFileNotFound)};
  std::vector<std::string> names{std::string(name)};
  if (std::string stem = WithoutDosExtension(name); !stem.empty()) names.push_back(stem);

  bool sawUnrunnable = false;
  auto consider = [&](const std::string& hostPath) {
    Probe probe = ProbeFile(hostPath);
    if (probe == Probe::kNotExecutable) sawUnrunnable = true;
    return probe == Probe::kRunnable;
  };

  if (HasDirectory(name)) {
    for (const std::string& n : names) {
      std::string host = paths.Resolve(n);
      if (consider(host)) return {Absolute(host), 0};
    }
  } else {
    std::string current = CurrentHostDirectory(paths);
    for (const std::string& n : names) {
      std::size_t start = 0;
      while (start <= searchPath.size()) {
        std::size_t colon = searchPath.find(':', start);
        if (colon == std::string_view::npos) colon = searchPath.size();
        std::string dir(searchPath.substr(start, colon - start));
        start = colon + 1;
        if (dir.empty())
          dir = current;
        else if (dir.front() != '/')
          dir = current + "/" + dir;
        std::string host = dir + "/" + n;
        if (consider(host)) return {Absolute(host), 0};
      }
    }
  }
  return {"", DosNumber(sawUnrunnable ? kDosAccessDenied : kDosFileNotFound)};
}

std::unique_ptr<DosExec> CreateHostDosExec(const DosPaths& paths, std::string searchPath,
                                           std::function<int()> callerLineFd,
                                           std::function<HostSerialLine*()> relayedLine,
                                           ChildTerminal* terminal) {
  AdoptOrphans();
  return std::make_unique<HostDosExec>(paths, std::move(searchPath), std::move(callerLineFd),
                                       std::move(relayedLine), terminal);
}

}  // namespace tovran
