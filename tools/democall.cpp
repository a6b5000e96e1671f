// democall: the demonstration call. Writes the demo board from examples/demo/ and runs the
// door on it for one whole caller session: a scripted caller on a pseudo-terminal answers the
// prompts and receives the archive with the real rz; the caller's screen is shown as it comes
// (a plain transcript when standard output is not a terminal).
//
//   democall EXAMPLES_DIR WORK_DIR DOOR            the scripted call over COM1
//   democall --local EXAMPLES_DIR WORK_DIR DOOR    a local call on this terminal (COM0)
//
// The last line printed is "received: PATH" of the archive the caller got. Exit codes: 0 the
// archive was received, 1 the call went wrong (the door's log is shown), 2 usage.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/fixture_text.h"
#include "host/host_screen.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: democall [--local] EXAMPLES_DIR WORK_DIR DOOR\n"
    "Writes the demo board of EXAMPLES_DIR below WORK_DIR and runs the door DOOR on it:\n"
    "a scripted caller on COM1 receiving the listing with rz, or with --local a call from\n"
    "this terminal's keyboard.\n";

// The door's folder on the demo board; its tovran.cfg names everything else.
constexpr std::string_view kDoorFolder = "C:\\DOORS\\TOVRAN";
constexpr std::string_view kReceivedFolder = "C:\\RECEIVED";
constexpr int kStepSeconds = 60;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Failure("cannot write " + path.string());
}

// The lines of a text file, without their CR LF or LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The demo board as the door will find it below the work folder, drive C: at WORK_DIR/C.
struct Board {
  fs::path work;
  fs::path driveC;
  fs::path doorDir;
  fs::path received;

  // The host path of a path in tovran.cfg: on drive C:, or relative to the door's folder.
  fs::path Host(std::string_view dosPath) const {
    bool onDrive = dosPath.size() >= 2 && dosPath[1] == ':';
    std::string full =
        onDrive ? std::string(dosPath) : std::string(kDoorFolder) + "\\" + std::string(dosPath);
    return tovran::testing::HostPathUnder(work.string(), full);
  }
};

Board WriteBoard(const fs::path& examples, const fs::path& workDir, bool local) {
  Board board;
  fs::remove_all(workDir);
  fs::create_directories(workDir);
  board.work = fs::canonical(workDir);
  board.driveC = board.work / "C";
  board.doorDir = tovran::testing::HostPathUnder(board.work.string(), kDoorFolder);
  board.received = tovran::testing::HostPathUnder(board.work.string(), kReceivedFolder);
  fs::create_directories(board.doorDir);
  fs::create_directories(board.received);

  // The door's configuration as a SysOp writes it; the board is placed where it points.
  std::string cfg = ReadWholeFile(examples / (local ? "local.cfg" : "tovran.cfg"));
  std::vector<std::string> lines = Lines(cfg);
  if (lines.size() < 6) throw Failure("the demo's configuration is too short");
  WriteWholeFile(board.doorDir / "tovran.cfg", cfg);
  WriteWholeFile(board.Host(lines[2]), ReadWholeFile(examples / "header.txt"));
  WriteWholeFile(board.Host(lines[3]), ReadWholeFile(examples / "footer.txt"));

  tovran::testing::FixtureSet set;
  try {
    set = tovran::testing::ParseFixtureText(ReadWholeFile(examples / "board.txt"));
  } catch (const tovran::testing::FixtureTextError& e) {
    throw Failure((examples / "board.txt").string() + ": " + e.what());
  }
  set.writeDoorConfig = false;
  set.config.bbsPath = lines[0];
  set.config.dropFilePath = lines[4];
  if (local) set.drop.portLine = "COM0";
  tovran::testing::WriteFixtureSet(set, board.work.string());
  return board;
}

// The environment of the door: the caller's own without TOVRAN_ settings, then these.
std::vector<std::string> DoorEnvironment(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, "TOVRAN_", 7) != 0) env.emplace_back(*entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

pid_t StartDoor(const std::string& door, const Board& board,
                const std::vector<std::string>& settings, bool headless) {
  std::vector<std::string> env = DoorEnvironment(settings);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = door;
  char* argv[] = {program.data(), nullptr};
  std::string log = (board.work / "door.log").string();
  std::string dir = board.doorDir.string();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (headless) {
      // Standard input and output are no terminal, so the door has no console of its own.
      int null = ::open("/dev/null", O_RDONLY);
      int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (null < 0 || out < 0) ::_exit(126);
      ::dup2(null, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::setsid();
    }
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  if (pid < 0) throw Failure("cannot start " + door);
  return pid;
}

// How the caller's screen is shown: the door's bytes as they come to a terminal (code page
// 437 as UTF-8), or, to a file or pipe, a transcript: each line as it stands when the door
// ends it (backspaces and carriage returns applied, colour sequences left out).
class CallerScreen {
 public:
  explicit CallerScreen(bool terminal) : terminal_(terminal) {}
  ~CallerScreen() { Flush(); }

  void Show(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
      auto u = static_cast<unsigned char>(c);
      if (terminal_) {
        if (u >= 0x80)
          out += tovran::Cp437ToUtf8(u);
        else
          out.push_back(c);
        continue;
      }
      if (inEscape_) {
        if (u >= 0x40 && u <= 0x7E && u != '[') inEscape_ = false;
      } else if (u == 0x1B) {
        inEscape_ = true;
      } else if (u == '\n') {
        EndLine(out);
      } else if (u == '\r') {
        column_ = 0;
      } else if (u == '\b') {
        if (column_ > 0) --column_;
      } else if (u >= 0x20 || u == '\t') {
        if (column_ < line_.size())
          line_[column_] = c;
        else
          line_.push_back(c);
        ++column_;
      }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

  void Note(const std::string& text) {
    Flush();
    std::string line = terminal_ ? "\r\n\x1b[0;33m[" + text + "]\x1b[0m\r\n" : "[" + text + "]\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }

  // The line not ended yet (a prompt) is written out as it stands.
  void Flush() {
    if (terminal_ || line_.empty()) return;
    std::string out;
    EndLine(out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

 private:
  void EndLine(std::string& out) {
    while (!line_.empty() && line_.back() == ' ') line_.pop_back();
    // Runs of empty lines (the door scrolls the caller's screen clear) are shown as one.
    if (line_.empty()) {
      if (++emptyLines_ > 1) return;
    } else {
      emptyLines_ = 0;
    }
    for (char c : line_) {
      auto u = static_cast<unsigned char>(c);
      if (u >= 0x80)
        out += tovran::Cp437ToUtf8(u);
      else
        out.push_back(c);
    }
    out.push_back('\n');
    line_.clear();
    column_ = 0;
  }

  bool terminal_;
  bool inEscape_ = false;
  std::string line_;  // code page 437
  std::size_t column_ = 0;
  int emptyLines_ = 0;
};

// The caller: the pseudo-terminal's master, what the door sent since the last answer, and
// the keys he types.
class Caller {
 public:
  Caller(int master, pid_t door, CallerScreen& screen, bool paced)
      : master_(master), door_(door), screen_(screen), paced_(paced) {}

  // Waits until the door's text since the last answer holds text (colours left out).
  void WaitFor(std::string_view text) {
    auto deadline = Clock::now() + std::chrono::seconds(kStepSeconds);
    while (plain_.find(text) == std::string::npos) {
      if (!ReadSome(deadline))
        throw Failure(closed_ ? "the door ended before it showed \"" + std::string(text) + "\""
                              : "the door did not show \"" + std::string(text) + "\" in time");
    }
  }

  // Waits until one of the texts has come (its index), or the door let go of the line (-1).
  // With quiet set, the deadline passing is -2 instead of a failure.
  int WaitForAny(const std::vector<std::string>& texts,
                 std::chrono::milliseconds wait = std::chrono::seconds(kStepSeconds),
                 bool quiet = false) {
    auto deadline = Clock::now() + wait;
    for (;;) {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (plain_.find(texts[i]) != std::string::npos) return static_cast<int>(i);
      }
      if (!ReadSome(deadline)) {
        if (closed_) return -1;
        if (quiet) return -2;
        throw Failure("the door did not show \"" + texts.front() + "\" in time");
      }
    }
  }

  // Answers a prompt with key until the door echoes it. The door may clear the line's input
  // right after its prompt, so a key typed at once can be lost; it is typed again then.
  void Answer(std::string_view key, const std::string& echo) {
    std::size_t mark = seen_.size();
    for (int attempt = 0; attempt < 10; ++attempt) {
      Type(key);
      int got = WaitForAny({echo}, std::chrono::seconds(2), true);
      if (got == 0) return;
      if (got == -1) {
        if (seen_.find(echo, mark) != std::string::npos) return;
        throw Failure("the door ended before it took " + std::string(key));
      }
    }
    throw Failure("the door did not take the answer " + std::string(key));
  }

  bool SawText(std::string_view text) const { return seen_.find(text) != std::string::npos; }

  // Waits for the start of a Zmodem transfer; returns the door's bytes from its first
  // header on.
  std::string WaitForZmodem() {
    static const std::string kHeader =
        "**\x18"
        "B";
    auto deadline = Clock::now() + std::chrono::seconds(kStepSeconds);
    std::size_t at;
    while ((at = unshown_.find(kHeader)) == std::string::npos) {
      if (!ReadSome(deadline, false)) throw Failure("the door's protocol did not start in time");
    }
    // What came before the protocol's first header is the door's text (and sz's "rz").
    std::string first = unshown_.substr(at);
    Absorb(unshown_.substr(0, at));
    unshown_.clear();
    return first;
  }

  void Type(std::string_view keys) {
    for (char key : keys) {
      if (paced_) std::this_thread::sleep_for(std::chrono::milliseconds(250));
      Forget();
      WriteAll(master_, std::string_view(&key, 1));
    }
  }

  // What came since the last answer is done with.
  void Forget() {
    plain_.clear();
    raw_.clear();
  }

  // Bytes of the door that were read elsewhere, taken as if read here.
  void Take(std::string_view bytes) {
    seen_.clear();
    Absorb(bytes);
  }

  // Reads once; false at the deadline or when the door let go of the line.
  bool ReadSome(Clock::time_point deadline, bool show = true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 200))) <= 0) {
      // The door may have ended without ever opening the line; it stays waitable.
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(door_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == door_) {
        closed_ = true;
        return false;
      }
      return Clock::now() < deadline;
    }
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
      closed_ = true;
      return false;
    }
    std::string_view got(buffer, static_cast<std::size_t>(n));
    if (show)
      Absorb(got);
    else
      unshown_.append(got);
    return true;
  }

  void Absorb(std::string_view got) {
    raw_.append(got);
    screen_.Show(got);
    for (char c : got) {
      auto u = static_cast<unsigned char>(c);
      if (escape_) {
        if (u >= 0x40 && u <= 0x7E && u != '[') escape_ = false;
      } else if (u == 0x1B) {
        escape_ = true;
      } else {
        plain_.push_back(c);
        seen_.push_back(c);
      }
    }
  }

  // Shows what the door sends until it lets go of the line or the deadline passes.
  void DrainUntilClosed(int seconds) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!closed_ && ReadSome(deadline)) {
    }
  }

  static void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EPIPE) {
        return;  // rz has ended; what it did not read is of no use to it
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        throw Failure(std::string("the line broke: ") + std::strerror(errno));
      } else {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
      }
    }
  }

  int master() const { return master_; }
  bool Closed() const { return closed_; }

 private:
  int master_;
  pid_t door_;
  CallerScreen& screen_;
  bool paced_;
  std::string plain_;
  std::string raw_;
  std::string seen_;     // all the door's text since the transfer
  std::string unshown_;  // read while waiting for the protocol, not shown yet
  bool escape_ = false;  // inside a colour sequence, which may come in pieces
  bool closed_ = false;
};

// The caller's rz, on one end of a socket pair; democall carries the bytes between it and the
// line. first holds what the door's protocol had already sent.
int ReceiveWithRz(Caller& caller, const fs::path& folder, const std::string& first,
                  std::string& relayed) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    throw Failure("no socket pair for rz");
  std::string dir = folder.string();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pair[1], 0);
    ::dup2(pair[1], 1);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execlp("rz", "rz", "--binary", "--overwrite", "--quiet", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pair[1]);
  if (pid < 0) {
    ::close(pair[0]);
    throw Failure("cannot start rz");
  }
  int ours = pair[0];
  ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);
  Caller::WriteAll(ours, first);
  int status = 0;
  bool done = false;
  auto deadline = Clock::now() + std::chrono::seconds(kStepSeconds);
  while (!done && Clock::now() < deadline) {
    pollfd fds[2] = {{caller.master(), POLLIN, 0}, {ours, POLLIN, 0}};
    ::poll(fds, 2, 100);
    char buffer[8192];
    if (fds[0].revents & POLLIN) {
      ssize_t n = ::read(caller.master(), buffer, sizeof buffer);
      if (n > 0) {
        relayed.append(buffer, static_cast<std::size_t>(n));
        Caller::WriteAll(ours, std::string_view(buffer, static_cast<std::size_t>(n)));
      }
    }
    if (fds[1].revents & POLLIN) {
      ssize_t n = ::read(ours, buffer, sizeof buffer);
      if (n > 0)
        Caller::WriteAll(caller.master(), std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    done = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  ::close(ours);
  if (!done) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    throw Failure("rz did not finish in time");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The door's own text that followed the sender's last bytes while rz was still running: what
// comes after the sender's final ZFIN header (type 08, a hex header ending in CR LF with the
// high bit set on LF) and its "OO".
std::string AfterZmodemSession(const std::string& relayed) {
  std::size_t fin = relayed.rfind(
      "**\x18"
      "B08");
  if (fin == std::string::npos) return "";
  std::size_t end = relayed.find('\x8a', fin);
  if (end == std::string::npos) return "";
  std::string rest = relayed.substr(end + 1);
  if (rest.rfind("OO", 0) == 0) rest.erase(0, 2);
  return rest;
}

// The newest file of a folder, if any.
std::optional<fs::path> NewestFile(const fs::path& folder) {
  std::optional<fs::path> newest;
  fs::file_time_type when{};
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    if (!newest || entry.last_write_time() > when) {
      newest = entry.path();
      when = entry.last_write_time();
    }
  }
  return newest;
}

int WaitForDoor(pid_t pid, int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, &status, 0);
      throw Failure("the door did not end in time");
    }
    ::poll(nullptr, 0, 20);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ScriptedCall(const Board& board, const std::string& door) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
    throw Failure("no pseudo-terminal for the caller's line");
  std::string slave = ::ptsname(master);
  bool terminal = ::isatty(1);
  CallerScreen screen(terminal);
  std::printf("Demo call: JOHN SMITH on COM1 (%s), the board below %s\n", slave.c_str(),
              board.work.string().c_str());
  std::fflush(stdout);
  pid_t pid = StartDoor(door, board,
                        {"TOVRAN_DRIVE_C=" + board.driveC.string(), "TOVRAN_COM1=" + slave,
                         "TOVRAN_LOG=" + (board.work / "calls.log").string()},
                        true);
  Caller caller(master, pid, screen, terminal);
  try {
    caller.WaitFor("uit to BBS :");
    caller.Answer("M", "Make Filelist");
    caller.WaitFor("SINCE YOUR LAST LOGON or (Q) to Quit :");
    for (char digit : std::string("010193")) {
      caller.Type(std::string(1, digit));
      caller.WaitFor(std::string(1, digit));
    }
    caller.WaitFor("Set (S)can Areas or (Q) to Quit :");
    caller.Answer("A", "All Areas");
    caller.WaitFor("Archive type to use for compression, (Q)uit :");
    caller.Answer("Z", "ZIP");
    caller.WaitFor("Protocol to use for Transfer, (Q)uit :");
    caller.Type("Z");
    std::string first = caller.WaitForZmodem();
    screen.Note("Zmodem: the caller's rz is receiving");
    std::string relayed;
    int rz = ReceiveWithRz(caller, board.received, first, relayed);
    caller.Forget();
    screen.Note(rz == 0 ? "rz ended: received" : "rz ended with exit code " + std::to_string(rz));
    // The door's own text may follow the protocol's last bytes before rz has ended.
    caller.Take(AfterZmodemSession(relayed));
    if (rz != 0) throw Failure("the transfer failed (rz exit code " + std::to_string(rz) + ")");
    // What rz sent last may still wait in the door's input and be taken as an answer (Enter
    // quits to the BBS), so the door may be gone before the caller answers.
    if (caller.WaitForAny({"Quit to BBS", "uit to BBS :"}) == 1) {
      caller.Answer("Q", "Quit to BBS");
      caller.DrainUntilClosed(10);
    }
    if (!caller.SawText("Transfer was Successful..."))
      throw Failure("the door did not report the transfer as successful");
  } catch (...) {
    ::kill(pid, SIGTERM);
    WaitForDoor(pid, 10);
    ::close(master);
    throw;
  }
  int exitCode = WaitForDoor(pid, 15);
  ::close(master);
  std::printf("\n");
  if (exitCode != 0) throw Failure("the door ended with exit code " + std::to_string(exitCode));
  std::optional<fs::path> got = NewestFile(board.received);
  if (!got) throw Failure("rz ended, but nothing was received");
  std::printf("received: %s\n", got->string().c_str());
  return 0;
}

int LocalCall(const Board& board, const std::string& door) {
  if (!::isatty(0) || !::isatty(1)) throw Failure("a local call needs a terminal");
  std::printf(
      "Local call on this terminal (COM0), the board below %s.\n"
      "The listing is copied to %s.\n",
      board.work.string().c_str(), board.received.string().c_str());
  std::fflush(stdout);
  pid_t pid = StartDoor(door, board,
                        {"TOVRAN_DRIVE_C=" + board.driveC.string(),
                         "TOVRAN_LOG=" + (board.work / "calls.log").string()},
                        false);
  // The door has the terminal; the SysOp's ^C is a key to it, not a signal to us.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("\nThe door ended with exit code %d.\n", exitCode);
  if (std::optional<fs::path> got = NewestFile(board.received)) {
    std::printf("received: %s\n", got->string().c_str());
  }
  return exitCode == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool local = !args.empty() && args[0] == "--local";
  if (local) args.erase(args.begin());
  if (args.size() != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  fs::path work = args[1];
  try {
    Board board = WriteBoard(args[0], work, local);
    std::string door = fs::absolute(args[2]).string();
    return local ? LocalCall(board, door) : ScriptedCall(board, door);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "\ndemocall: %s\n", e.what());
    std::error_code ec;
    fs::path log = fs::absolute(work, ec) / "door.log";
    if (fs::exists(log, ec)) {
      std::string text;
      try {
        text = ReadWholeFile(log);
      } catch (const std::exception&) {
      }
      if (!text.empty()) std::fprintf(stderr, "The door's output:\n%s\n", text.c_str());
    }
    return 1;
  }
}
