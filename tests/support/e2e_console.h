// The built door on a pseudo-terminal as its console, the screen it draws read back through a
// real terminal emulator (libvterm) of 80 columns by 25 rows, and keys typed at it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovran::testing {

// True when the terminal emulator was built in; the screen calls below need it.
bool HaveTerminalEmulator();
// What a test that needs the terminal emulator says when it is missing.
extern const char* const kNoTerminalEmulator;

// One cell of the emulated terminal: its character and its colours as the terminal has them.
struct ConsoleCell {
  char32_t ch = U' ';
  int foreground = -1;  // colour index 0 to 15 as selected by SGR, -1 for the default colour
  int background = -1;
  bool bold = false;
  // The PC text attribute these colours stand for (bold is the bright half of the
  // foreground), -1 when either colour is the terminal's default.
  int PcAttribute() const;
};

class ConsoleRun {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr std::chrono::milliseconds kDeadline{10000};

  // Opens the pseudo-terminal pair (80 x 25 unless told) and the emulator of that size; see
  // Problem() when it failed.
  explicit ConsoleRun(int columns = kColumns, int rows = kRows);
  ~ConsoleRun();
  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;

  // Starts program with args (not counting the program itself) in directory, the terminal as
  // its standard input, output and error and its controlling terminal. Its environment is a
  // small fixed one (PATH, HOME, LANG=C.UTF-8, TERM, the sanitizers' options) and then
  // environment ("NAME=value", replacing a fixed entry of that name). False when it could not
  // be started, with Problem() telling why.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::string& directory, const std::vector<std::string>& environment = {});

  // Waits until the screen shows text (UTF-8) anywhere, or at column and row (from 1). Every
  // picture the program finished drawing is looked at, also one it drew over a moment later;
  // the screen stays as it was in the first picture that showed it.
  bool WaitForText(std::string_view text, std::chrono::milliseconds deadline = kDeadline);
  bool WaitForTextAt(int column, int row, std::string_view text,
                     std::chrono::milliseconds deadline = kDeadline);
  bool WaitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds deadline = kDeadline);

  // Types bytes at the terminal, as a SysOp at its keyboard would.
  void SendKeys(std::string_view keys);
  // Sends the running program a signal.
  void Signal(int signal);

  // Waits for the program to end and takes in everything it drew. After the deadline it is
  // killed and the answer is false.
  bool WaitForExit(std::chrono::milliseconds deadline = kDeadline);
  bool Running() const { return pid_ > 0; }
  // The exit code once it ended by itself; -1 before, or when it was ended by a signal.
  int ExitCode() const { return exitCode_; }
  // The signal that ended it, 0 when none did.
  int TermSignal() const { return termSignal_; }

  // Row (from 1) as UTF-8, without blanks at its end.
  std::string Row(int row) const;
  // count cells of a row from column on, as UTF-8.
  std::string Text(int column, int row, int count) const;
  ConsoleCell Cell(int column, int row) const;
  // The colours the next character written would get.
  ConsoleCell Pen() const;
  bool CursorVisible() const { return cursorVisible_; }
  // Every row, numbered, for failure messages.
  std::string Screen() const;

  // Every byte the program wrote to its terminal so far.
  const std::string& Output() const { return output_; }
  // The test's own descriptor of the terminal's program side, open for the whole run, so
  // that its modes can be read before and after.
  int SlaveFd() const { return slaveFd_; }
  const std::string& Problem() const { return problem_; }

 private:
  struct Emulator;
  bool ReadSome(int timeoutMs);
  // Feeds what was read into the emulator one finished picture at a time; stops at the first
  // picture after which condition holds (when one is given) and keeps the rest for later.
  bool Advance(const std::function<bool()>* condition);
  void Feed(std::string_view bytes);
  bool Reap(bool wait);
  void Drain();

  int columns_;
  int rows_;
  int masterFd_ = -1;
  int slaveFd_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
  int exitCode_ = -1;
  int termSignal_ = 0;
  std::string output_;
  std::string unfed_;  // read from the terminal, not yet given to the emulator
  std::string problem_;
  bool cursorVisible_ = true;
  std::unique_ptr<Emulator> emulator_;
};

}  // namespace tovran::testing
