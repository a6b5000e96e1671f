// Running a program on a pseudo-terminal and reading its screen back through libvterm.
#include "support/e2e_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef TOVRAN_HAVE_VTERM
#include <vterm.h>
#endif

namespace tovran::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The renderer shows the cursor again at the end of every picture it draws, so a picture is
// finished there; one that began (the cursor hidden) and has not ended yet is not looked at.
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int MsLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// How many bytes at the end of text may be the start of a cursor sequence still coming.
std::size_t PartialSequenceAtEnd(std::string_view text) {
  for (std::size_t n = std::min(text.size(), kShowCursor.size() - 1); n > 0; --n) {
    std::string_view tail = text.substr(text.size() - n);
    if (kShowCursor.substr(0, n) == tail) return n;
  }
  return 0;
}

}  // namespace

const char* const kNoTerminalEmulator =
    "this test reads the door's screen through libvterm, which the build did not find: "
    "install libvterm-dev (make bootstrap does) and build again";

int ConsoleCell::PcAttribute() const {
  if (foreground < 0 || background < 0) return -1;
  // ANSI numbers the colours red, green, blue from bit 0; the PC blue, green, red.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = kPc[foreground & 7] | ((bold || foreground >= 8) ? 8 : 0);
  int bg = kPc[background & 7];
  return bg << 4 | fg;
}

#ifdef TOVRAN_HAVE_VTERM

bool HaveTerminalEmulator() {
  return true;
}

struct ConsoleRun::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  VTermScreenCallbacks callbacks{};

  ~Emulator() {
    if (vt) vterm_free(vt);
  }
};

namespace {

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = value->boolean != 0;
  return 1;
}

void OnOutput(const char* bytes, size_t length, void* user) {
  // Answers the terminal gives (to a status request, say) go back to the program.
  int fd = *static_cast<int*>(user);
  while (length > 0 && fd >= 0) {
    ssize_t n = ::write(fd, bytes, length);
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

int ColourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a colour given as RGB, which the door never sends
}

}  // namespace

ConsoleCell ConsoleRun::Cell(int column, int row) const {
  ConsoleCell cell;
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return cell;
  VTermScreenCell vc{};
  vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &vc);
  cell.ch = vc.chars[0] ? static_cast<char32_t>(vc.chars[0]) : U' ';
  cell.foreground = ColourIndex(vc.fg, true);
  cell.background = ColourIndex(vc.bg, false);
  cell.bold = vc.attrs.bold != 0;
  return cell;
}

ConsoleCell ConsoleRun::Pen() const {
  ConsoleCell pen;
  VTermValue value{};
  vterm_state_get_penattr(emulator_->state, VTERM_ATTR_FOREGROUND, &value);
  pen.foreground = ColourIndex(value.color, true);
  vterm_state_get_penattr(emulator_->state, VTERM_ATTR_BACKGROUND, &value);
  pen.background = ColourIndex(value.color, false);
  vterm_state_get_penattr(emulator_->state, VTERM_ATTR_BOLD, &value);
  pen.bold = value.boolean != 0;
  return pen;
}

void ConsoleRun::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(emulator_->vt, bytes.data(), bytes.size());
}

#else  // no terminal emulator: the program still runs, the screen stays blank

bool HaveTerminalEmulator() {
  return false;
}

struct ConsoleRun::Emulator {};

ConsoleCell ConsoleRun::Cell(int, int) const {
  return {};
}
ConsoleCell ConsoleRun::Pen() const {
  return {};
}
void ConsoleRun::Feed(std::string_view) {}

#endif

ConsoleRun::ConsoleRun(int columns, int rows)
    : columns_(columns), rows_(rows), emulator_(std::make_unique<Emulator>()) {
#ifdef TOVRAN_HAVE_VTERM
  emulator_->vt = vterm_new(rows_, columns_);
  vterm_set_utf8(emulator_->vt, 1);
  emulator_->screen = vterm_obtain_screen(emulator_->vt);
  emulator_->state = vterm_obtain_state(emulator_->vt);
  emulator_->callbacks.settermprop = OnTermProp;
  vterm_screen_set_callbacks(emulator_->screen, &emulator_->callbacks, &cursorVisible_);
  vterm_output_set_callback(emulator_->vt, OnOutput, &masterFd_);
  vterm_screen_reset(emulator_->screen, 1);
#else
  problem_ = kNoTerminalEmulator;
#endif
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0 || ::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) {
    problem_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return;
  }
  char name[128] = {};
  if (::ptsname_r(masterFd_, name, sizeof name) != 0) {
    problem_ = std::string("no pseudo-terminal name: ") + std::strerror(errno);
    return;
  }
  slaveName_ = name;
  slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveFd_ < 0) {
    problem_ = std::string("cannot open ") + name + ": " + std::strerror(errno);
    return;
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  ::ioctl(masterFd_, TIOCSWINSZ, &size);
}

ConsoleRun::~ConsoleRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (slaveFd_ >= 0) ::close(slaveFd_);
  if (masterFd_ >= 0) ::close(masterFd_);
}

bool ConsoleRun::Start(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, const std::vector<std::string>& environment) {
  if (slaveFd_ < 0) return false;
  if (pid_ > 0) {
    problem_ = "a program is running already";
    return false;
  }

  // Everything the child needs is made before the fork: after it only plain system calls.
  std::vector<std::string> env;
  auto pass = [&env](const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    if (!value) value = fallback;
    if (value) env.push_back(std::string(name) + "=" + value);
  };
  pass("PATH", "/usr/local/bin:/usr/bin:/bin");
  pass("HOME", "/");
  pass("TZ", nullptr);
  pass("ASAN_OPTIONS", nullptr);
  pass("UBSAN_OPTIONS", nullptr);
  pass("LSAN_OPTIONS", nullptr);
  env.push_back("LANG=C.UTF-8");
  env.push_back("TERM=xterm-256color");
  for (const std::string& entry : environment) {
    std::string name = entry.substr(0, entry.find('='));
    std::erase_if(env, [&name](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    problem_ = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    problem_ = std::string("fork: ") + std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (pid == 0) {
    int step = 0;
    auto fail = [&report, &step]() {
      int why[2] = {step, errno};
      ssize_t ignored = ::write(report[1], why, sizeof why);
      (void)ignored;
      ::_exit(127);
    };
    step = 1;
    if (::setsid() < 0) fail();
    step = 2;
    int fd = ::open(slaveName_.c_str(), O_RDWR);
    if (fd < 0) fail();
    step = 3;
    if (::ioctl(fd, TIOCSCTTY, 0) < 0) fail();
    for (int target = 0; target <= 2; ++target) {
      if (::dup2(fd, target) < 0) fail();
    }
    if (fd > 2) ::close(fd);
    for (int other = 3; other < 1024; ++other) {
      if (other != report[1]) ::close(other);
    }
    step = 4;
    if (::chdir(directory.c_str()) != 0) fail();
    step = 5;
    ::execve(argv[0], argv.data(), envp.data());
    fail();
  }
  ::close(report[1]);
  int why[2] = {0, 0};
  ssize_t got;
  do {
    got = ::read(report[0], why, sizeof why);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  pid_ = pid;
  exitCode_ = -1;
  termSignal_ = 0;
  if (got > 0) {
    static const char* const kSteps[] = {
        "", "setsid", "open the terminal", "make it the controlling terminal", "chdir", "execve"};
    problem_ = program + ": " + kSteps[why[0] >= 1 && why[0] <= 5 ? why[0] : 0] + ": " +
               std::strerror(why[1]);
    Reap(true);
    return false;
  }
  return true;
}

bool ConsoleRun::ReadSome(int timeoutMs) {
  if (masterFd_ < 0) return false;
  pollfd p{masterFd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || !(p.revents & POLLIN)) return false;
  bool got = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
    unfed_.append(buffer, static_cast<std::size_t>(n));
    got = true;
    pollfd again{masterFd_, POLLIN, 0};
    if (static_cast<std::size_t>(n) < sizeof buffer || ::poll(&again, 1, 0) <= 0) break;
  }
  return got;
}

bool ConsoleRun::Advance(const std::function<bool()>* condition) {
  for (;;) {
    std::size_t show = unfed_.find(kShowCursor);
    if (show != std::string::npos) {
      std::size_t end = show + kShowCursor.size();
      Feed(std::string_view(unfed_).substr(0, end));
      unfed_.erase(0, end);
      if (condition && (*condition)()) return true;
      continue;
    }
    // No finished picture is left. What comes before a picture that has begun is given to the
    // emulator; the picture itself waits for its end.
    std::size_t hide = unfed_.find(kHideCursor);
    std::size_t take =
        hide != std::string::npos ? hide : unfed_.size() - PartialSequenceAtEnd(unfed_);
    bool settled = hide == std::string::npos;
    Feed(std::string_view(unfed_).substr(0, take));
    unfed_.erase(0, take);
    return settled && condition && (*condition)();
  }
}

bool ConsoleRun::Reap(bool wait) {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done != pid_) return false;
  pid_ = -1;
  if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) termSignal_ = WTERMSIG(status);
  return true;
}

void ConsoleRun::Drain() {
  // What the program wrote just before it ended may still be on its way through the terminal.
  while (ReadSome(100)) {
  }
}

bool ConsoleRun::WaitUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  if (Advance(&condition)) return true;
  for (;;) {
    if (!Running()) {
      Drain();
      // The whole output is in; a picture left unfinished is taken as it stands.
      if (Advance(&condition)) return true;
      Feed(unfed_);
      unfed_.clear();
      return condition();
    }
    int left = MsLeft(end);
    if (left == 0) return false;
    ReadSome(std::min(left, 50));
    if (Advance(&condition)) return true;
    Reap(false);
  }
}

bool ConsoleRun::WaitForText(std::string_view text, std::chrono::milliseconds deadline) {
  std::string wanted(text);
  return WaitUntil(
      [this, &wanted] {
        for (int row = 1; row <= rows_; ++row) {
          if (Row(row).find(wanted) != std::string::npos) return true;
        }
        return false;
      },
      deadline);
}

bool ConsoleRun::WaitForTextAt(int column, int row, std::string_view text,
                               std::chrono::milliseconds deadline) {
  // The number of cells is the number of characters: count the UTF-8 lead bytes.
  int cells = 0;
  for (char c : text) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  std::string wanted(text);
  return WaitUntil(
      [this, column, row, cells, &wanted] { return Text(column, row, cells) == wanted; }, deadline);
}

void ConsoleRun::SendKeys(std::string_view keys) {
  while (!keys.empty() && masterFd_ >= 0) {
    ssize_t n = ::write(masterFd_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ConsoleRun::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

bool ConsoleRun::WaitForExit(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (Running()) {
    ReadSome(std::min(std::max(MsLeft(end), 1), 50));
    Advance(nullptr);
    if (Reap(false)) break;
    if (MsLeft(end) == 0) {
      ::kill(pid_, SIGKILL);
      Reap(true);
      Drain();
      Feed(unfed_);
      unfed_.clear();
      problem_ = "the program did not end in time and was killed";
      return false;
    }
  }
  Drain();
  Feed(unfed_);
  unfed_.clear();
  return true;
}

std::string ConsoleRun::Text(int column, int row, int count) const {
  std::string out;
  for (int x = column; x < column + count && x <= columns_; ++x) AppendUtf8(out, Cell(x, row).ch);
  return out;
}

std::string ConsoleRun::Row(int row) const {
  std::string out = Text(1, row, columns_);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string ConsoleRun::Screen() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    out += number + Row(row) + "\n";
  }
  return out;
}

}  // namespace tovran::testing
