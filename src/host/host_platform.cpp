// The host platform assembled from its services, with the SysOp's terminal as the console.
#include "host/host_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "emulated/ems_emulated.h"
#include "host/call_log_file.h"
#include "host/host_child_terminal.h"
#include "host/host_clock.h"
#include "host/host_dos_exec.h"
#include "host/host_files.h"
#include "host/host_idle.h"
#include "host/host_keyboard.h"
#include "host/host_line.h"
#include "host/host_screen.h"
#include "host/host_signals.h"
#include "host/settings.h"
#include "platform/standard_error.h"
#include "util/text.h"

namespace tovran {

// A terminal with no key waiting is looked at this often at most while the door works.
constexpr std::int64_t kKeyboardQuietLookMs = 2;
// How long the warning of a small terminal stays up at the start when no key is typed.
constexpr int kSizeWarningMs = 4000;

HostConsole OpenConsole(const char* consoleSetting, bool lineUsesStandardStreams, int stdinFd,
                        int stdoutFd) {
  HostConsole console;
  if (consoleSetting && *consoleSetting) {
    // O_NONBLOCK so a serial device waiting for carrier cannot hold the open; O_NOCTTY so the
    // door does not take it as its controlling terminal.
    int fd = ::open(consoleSetting, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      console.problem = ConsoleProblem(consoleSetting, std::strerror(errno));
      return console;
    }
    if (!::isatty(fd)) {
      ::close(fd);
      console.problem = ConsoleProblem(consoleSetting, "not a terminal");
      return console;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    console.keyboardFd = console.screenFd = console.ownedFd = fd;
    return console;
  }
  if (!lineUsesStandardStreams && ::isatty(stdinFd) && ::isatty(stdoutFd)) {
    console.keyboardFd = stdinFd;
    console.screenFd = stdoutFd;
  }
  return console;
}

namespace {

// A child program on the console draws on the SysOp's terminal itself: it gets the terminal in
// the modes it was found in, and the door's screen is drawn anew once the child has ended.
class ConsoleChildExec : public DosExec {
 public:
  // afterChild runs once every child has ended: the line is looked at anew then.
  ConsoleChildExec(std::unique_ptr<DosExec> inner, HostScreen& screen, const HostConsole& console,
                   bool& raw, bool hasChildTerminal, std::function<void()> afterChild)
      : inner_(std::move(inner)),
        screen_(screen),
        console_(console),
        raw_(raw),
        hasChildTerminal_(hasChildTerminal),
        afterChild_(std::move(afterChild)) {}

  int Execute(std::string_view program, std::string_view commandTail, ChildStdio stdio,
              const std::vector<std::string>& ownPaths, const std::string& bareName) override {
    const int result = Run(program, commandTail, stdio, ownPaths, bareName);
    // The child may have run for long: what the line's answers kept from before it (a carrier
    // present) is stale, and a caller who hung up meanwhile must be seen at the next look.
    if (afterChild_) afterChild_();
    return result;
  }
  std::uint32_t MemoryBlockParagraphs() const override { return inner_->MemoryBlockParagraphs(); }
  int ResizeMemory(std::uint32_t paragraphs) override { return inner_->ResizeMemory(paragraphs); }
  std::int64_t FreeSpace(int drive) override { return inner_->FreeSpace(drive); }
  char CurrentDrive() override { return inner_->CurrentDrive(); }
  int LastExitCode() const override { return inner_->LastExitCode(); }
  std::string LastProblem() const override { return inner_->LastProblem(); }
  ChildEnding LastEnding() const override { return inner_->LastEnding(); }
  std::vector<std::string> LastCommand() const override { return inner_->LastCommand(); }
  std::string ProgramProblem(std::string_view program) const override {
    return inner_->ProgramProblem(program);
  }
  std::string LastOutputLine() const override { return inner_->LastOutputLine(); }

 private:
  int Run(std::string_view program, std::string_view commandTail, ChildStdio stdio,
          const std::vector<std::string>& ownPaths, const std::string& bareName) {
    // A console child prints on the door's own screen through its terminal: the SysOp's
    // terminal stays the door's.
    if (stdio == ChildStdio::kConsole && hasChildTerminal_)
      return inner_->Execute(program, commandTail, stdio, ownPaths, bareName);
    screen_.Present();
    const bool wasRaw = raw_;
    // Leaving raw mode puts back the modes found when the door started; the child gets those,
    // and whatever it changes in them is undone before raw mode is entered again, so that
    // the modes the door leaves at its end are still the ones it found.
    termios found{};
    bool haveFound = false;
    if (wasRaw) {
      LeaveRawMode();
      haveFound = ::tcgetattr(console_.keyboardFd, &found) == 0;
    }
    int result = inner_->Execute(program, commandTail, stdio, ownPaths, bareName);
    if (haveFound) ::tcsetattr(console_.keyboardFd, TCSADRAIN, &found);
    if (wasRaw) raw_ = EnterRawMode(console_.keyboardFd, console_.screenFd);
    screen_.Invalidate();
    screen_.Present();
    return result;
  }

  std::unique_ptr<DosExec> inner_;
  HostScreen& screen_;
  const HostConsole& console_;
  bool& raw_;
  bool hasChildTerminal_;
  std::function<void()> afterChild_;
};

bool SameTerminal(int fdA, int fdB) {
  struct stat a {
  }, b{};
  if (fdA < 0 || fdB < 0 || !::isatty(fdA) || ::fstat(fdA, &a) != 0 || ::fstat(fdB, &b) != 0)
    return false;
  return a.st_rdev == b.st_rdev;
}

class BasicHostPlatform : public HostPlatform {
 public:
  BasicHostPlatform(const Settings& settings, const HostLineOptions& options)
      : files_(paths_), line_(CreateHostLine(idle_, settings, options)) {
    paths_.MapDrives(settings.drives);
    console_ = OpenConsole(settings.console.c_str(), line_.usesStandardStreams);
    if (!console_.problem.empty())
      TellOnStandardError(console_.problem + "; running without a local console");
    raw_ = EnterRawMode(console_.keyboardFd, console_.screenFd);
    screen_ = std::make_unique<HostScreen>(console_.screenFd);
    if (screen_->Rendering()) {
      CheckConsoleTerminal(settings.consoleUtf8);
      // After a resize the screen is drawn whole, and a terminal now too small is warned of.
      screen_->WatchResize(TakeResizeSignal, [this] { return CheckConsoleSize(); });
    }
    keyboard_ = std::make_unique<HostKeyboard>(raw_ ? console_.keyboardFd : -1);
    keyboard_->SetQuietLookMs(kKeyboardQuietLookMs);
    clock_ = std::make_unique<HostClock>([this] { screen_->Present(); });
    idle_.Attach(keyboard_.get(), screen_.get());
    // A wait may end because something came: the next poll asks every source again.
    idle_.RunAroundWaits([this] { events_.Raise(PendingEvents::kLookAgain); });
    RaiseOnSignal(&events_);
    childTerminal_ = std::make_unique<PtyChildTerminal>(*screen_, raw_ ? console_.keyboardFd : -1);
    exec_ = std::make_unique<ConsoleChildExec>(
        CreateHostDosExec(paths_, settings.searchPath, line_.activeLineFd, line_.relayedLine,
                          childTerminal_.get()),
        *screen_, console_, raw_, true, [this] { idle_.Wait(0); });
    if (settings.emsPages) ems_ = std::make_unique<EmulatedEms>(*settings.emsPages);
    if (const std::string& logPath = settings.logPath; !logPath.empty()) {
      log_ = std::make_unique<FileCallLog>(
          logPath,
          [this, logPath](const std::string& why) {
            // Said where it cannot spoil the console: at once on a headless run, else once the
            // terminal is the SysOp's again. The door goes on without the log.
            const std::string problem = CallLogProblem(logPath, why);
            if (!screen_->Rendering()) {
              TellOnStandardError(problem);
            } else {
              logWarning_ = problem;
            }
          },
          &files_.BbsFiles());
    }

    services_.files = &files_;
    services_.paths = &paths_;
    services_.screen = screen_.get();
    services_.keyboard = keyboard_.get();
    services_.clock = clock_.get();
    services_.fossil = line_.fossil.get();
    services_.handoff = line_.handoff.get();
    services_.bus = line_.bus.get();
    services_.process = line_.process.get();
    services_.idle = &idle_;
    services_.exec = exec_.get();
    services_.ems = ems_.get();
    services_.log = log_.get();
    services_.events = &events_;
    services_.headless = !screen_->Rendering();
    services_.errorsOnConsole = screen_->Rendering() && SameTerminal(2, console_.screenFd);
    services_.callerCharset = settings.callerCharset;
    services_.callerTimeLimit = settings.callerTimeLimit;
    services_.board = settings.board;
  }

  ~BasicHostPlatform() override {
    RaiseOnSignal(nullptr);
    Restore();
    if (console_.ownedFd >= 0) ::close(console_.ownedFd);
  }

  Platform& Services() override { return services_; }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    screen_->Finish();
    if (raw_) LeaveRawMode();
    // Said again once the terminal is the SysOp's again, where the first saying was drawn over.
    if (!sizeWarning_.empty()) TellOnStandardError(sizeWarning_);
    if (!logWarning_.empty()) TellOnStandardError(logWarning_);
  }

 private:
  // A terminal too small for the PC's screen is warned about; one whose locale is not UTF-8
  // gets the screen in ASCII stand-ins instead of bytes it cannot show.
  void CheckConsoleTerminal(bool localeUtf8) {
    if (!localeUtf8) screen_->SetAscii(true);
    // Standard error on the console itself gets the warning from HoldSizeWarning alone.
    CheckConsoleSize(!SameTerminal(2, console_.screenFd));
    if (!sizeWarning_.empty()) HoldSizeWarning();
  }

  // The first drawing clears the terminal: the warning said at the start stays on it until a
  // key (taken for this alone) or a few seconds, so the SysOp sees it before the screen comes.
  // It is broken at blanks to the terminal's width, as the terminal would break it mid-word.
  void HoldSizeWarning() {
    std::string lines;
    const std::size_t width = columns_ > 0 ? static_cast<std::size_t>(columns_) : kScreenColumns;
    for (const std::string& line : WrapAtWords("tovran: " + sizeWarning_, width))
      lines += line + "\r\n";
    (void)!::write(console_.screenFd, lines.data(), lines.size());
    pollfd key{raw_ ? console_.keyboardFd : -1, POLLIN, 0};
    if (::poll(&key, 1, kSizeWarningMs) > 0 && (key.revents & POLLIN)) {
      char typed[16];
      (void)!::read(console_.keyboardFd, typed, sizeof typed);
    }
  }

  // The warning of a terminal too small, said whenever the size is found too small, and kept
  // to be said again at the end; a terminal grown large enough has none. The answer draws it
  // over the terminal's last row, in reverse, for a screen being drawn already. The screen is
  // drawn within the terminal's edges whatever its size.
  std::string CheckConsoleSize(bool tell = true) {
    winsize size{};
    if (::ioctl(console_.screenFd, TIOCGWINSZ, &size) != 0) return "";
    columns_ = size.ws_col;
    screen_->SetTerminalSize(size.ws_col, size.ws_row);
    sizeWarning_ = ConsoleSizeWarning(size.ws_col, size.ws_row);
    if (sizeWarning_.empty()) return "";
    if (tell) TellOnStandardError(sizeWarning_);
    std::string note = "tovran: " + sizeWarning_;
    if (size.ws_col > 0 && note.size() > size.ws_col) note.resize(size.ws_col);
    // The cursor and the colours saved and put back, so the picture's drawing goes on as if
    // nothing had been written.
    return "\x1b"
           "7\x1b[" +
           std::to_string(size.ws_row) + ";1H\x1b[0;7m" + note +
           "\x1b"
           "8";
  }

  PendingEvents events_;
  HostDosPaths paths_;
  HostFiles files_;
  HostIdleWait idle_;
  HostLine line_;
  HostConsole console_;
  std::unique_ptr<HostScreen> screen_;
  std::unique_ptr<HostKeyboard> keyboard_;
  std::unique_ptr<HostClock> clock_;
  std::unique_ptr<PtyChildTerminal> childTerminal_;
  std::unique_ptr<DosExec> exec_;
  std::unique_ptr<EmulatedEms> ems_;
  Platform services_;
  bool raw_ = false;
  std::unique_ptr<FileCallLog> log_;
  std::string sizeWarning_;
  int columns_ = 0;  // the console terminal's, 0 until known
  std::string logWarning_;
  bool restored_ = false;
};

class CheckPlatform : public HostPlatform {
 public:
  explicit CheckPlatform(const Settings& settings) : files_(paths_) {
    paths_.MapDrives(settings.drives);
    exec_ = CreateHostDosExec(paths_, settings.searchPath, [] { return -1; });
    services_.files = &files_;
    services_.paths = &paths_;
    services_.screen = &screen_;
    services_.clock = &clock_;
    services_.idle = &idle_;
    services_.exec = exec_.get();
    services_.headless = true;
    services_.callerCharset = settings.callerCharset;
    services_.callerTimeLimit = settings.callerTimeLimit;
    services_.board = settings.board;
  }
  Platform& Services() override { return services_; }
  void Restore() override {}

 private:
  HostDosPaths paths_;
  HostFiles files_;
  HostScreen screen_;
  HostClock clock_;
  HostIdleWait idle_;
  std::unique_ptr<DosExec> exec_;
  Platform services_;
};

}  // namespace

std::unique_ptr<HostPlatform> CreateHostPlatform(const Settings& settings,
                                                 const HostLineOptions& options) {
  return std::make_unique<BasicHostPlatform>(settings, options);
}

std::unique_ptr<HostPlatform> CreateCheckPlatform(const Settings& settings) {
  return std::make_unique<CheckPlatform>(settings);
}

}  // namespace tovran
