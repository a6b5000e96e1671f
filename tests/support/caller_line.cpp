// The caller's side of a real door run on a pseudo-terminal.
#include "support/caller_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "support/default_caller.h"

extern char** environ;

namespace tovran::testing {
namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  const char* name = ::ptsname(master_);
  if (!name) throw std::runtime_error("no pseudo-terminal slave");
  slavePath_ = name;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
  HangUp();
}

void PtyPair::Type(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
}

std::string PtyPair::ReadBytes(std::size_t count, int deadlineMs) {
  std::string got;
  std::int64_t deadline = NowMs() + deadlineMs;
  while (got.size() < count && master_ >= 0) {
    std::int64_t left = std::max<std::int64_t>(deadline - NowMs(), 0);
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
      if (left == 0) break;
      continue;
    }
    char buffer[4096];
    std::size_t want = std::min(sizeof buffer, count - got.size());
    ssize_t n = ::read(master_, buffer, want);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // The slave side closed (EIO): the door has let the line go. Wait a little, so a
      // test does not spin on it.
      if (left == 0) break;
      ::poll(nullptr, 0, 10);
    }
  }
  return got;
}

std::string PtyPair::ReadUntil(std::string_view text, int deadlineMs) {
  std::string got;
  std::int64_t deadline = NowMs() + deadlineMs;
  while (got.find(text) == std::string::npos) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0) break;
    got += ReadBytes(1, static_cast<int>(left));
  }
  return got;
}

void PtyPair::HangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

FixtureSet CallerFixture() {
  FixtureSet set;
  BbsFixture& bbs = set.bbs;
  bbs.dataDirectory = "RG\\DATA\\";
  bbs.users.push_back(JohnSmith());
  FixtureArea general{"General Files", "GENERAL", "", ""};
  general.files = std::vector<FixtureFile>{{"README.TXT", "Read this first", 5, 12, 3450}};
  general.scanFlags = std::string("\x01\x01", 2);
  bbs.areas.push_back(general);
  set.config.bbsPath = "RG\\";
  set.drop.portLine = "COM1";
  set.drop.rateLine = "38400";
  set.drop.firstName = "john";
  set.drop.lastName = "smith";
  return set;
}

std::map<std::string, std::string> DriveSettings(const FixtureSet& set, const std::string& dir) {
  std::map<std::string, std::string> settings;
  for (char letter : DrivesUsed(set)) {
    settings["TOVRAN_DRIVE_" + std::string(1, letter)] = dir + "/" + std::string(1, letter);
  }
  return settings;
}

DoorProcess::DoorProcess(const std::string& binary, const std::string& dir,
                         const std::map<std::string, std::string>& settings,
                         const std::vector<std::string>& args, int standardStreams) {
  logPath_ = dir + "/door.log";
  // Everything the child needs is made before the fork.
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, "TOVRAN_", 7) != 0) env.emplace_back(*entry);
  }
  for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = binary;
  std::vector<std::string> argStrings(args);
  std::vector<char*> argv{program.data()};
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (log < 0 || null < 0) throw std::runtime_error("cannot set up the door's streams");
  pid_ = ::fork();
  if (pid_ == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(standardStreams >= 0 ? standardStreams : null, 0);
    ::dup2(standardStreams >= 0 ? standardStreams : log, 1);
    ::dup2(log, 2);
    // Without a controlling terminal, as a door started by a BBS daemon runs; or, on a BBS's
    // pseudo-terminal, with that one as its controlling terminal, as forkpty(3) makes it.
    ::setsid();
    if (standardStreams >= 0 && ::isatty(0)) ::ioctl(0, TIOCSCTTY, 0);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(log);
  ::close(null);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0 && !exitCode_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::optional<int> DoorProcess::WaitForExit(int deadlineMs) {
  std::int64_t deadline = NowMs() + deadlineMs;
  while (!exitCode_) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (NowMs() >= deadline) break;
    ::poll(nullptr, 0, 10);
  }
  return exitCode_;
}

void DoorProcess::Signal(int signalNumber) {
  if (pid_ > 0 && !exitCode_) ::kill(pid_, signalNumber);
}

std::string DoorProcess::Log() const {
  return ReadFileBytes(logPath_);
}

std::optional<std::string> ListEverything(PtyPair& pty) {
  const std::string menu = "uit to BBS :";
  const std::string prompt = "to Quit :";
  if (pty.ReadUntil(menu).find(menu) == std::string::npos) return std::nullopt;
  pty.Type("M");
  if (pty.ReadUntil(prompt).find(prompt) == std::string::npos) return std::nullopt;
  pty.Type("A");
  if (pty.ReadUntil(prompt).find(prompt) == std::string::npos) return std::nullopt;
  pty.Type("A");
  return pty.ReadUntil(menu);
}

}  // namespace tovran::testing
