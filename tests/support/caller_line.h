// The caller's side of a real door run: a pseudo-terminal pair whose slave the door gets as its
// line, and the built binary started in a temporary BBS with its settings in the environment.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/fixture_text.h"
#include "support/fake_platform.h"

namespace tovran::testing {

// A pseudo-terminal pair; the test keeps the master, the door opens the slave by its path.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }

  // Writes bytes as the caller types them.
  void Type(std::string_view bytes);
  // Reads until exactly count bytes have come, or the deadline has passed (then fewer).
  std::string ReadBytes(std::size_t count, int deadlineMs = 10'000);
  // Reads until the text has come (everything read is returned), or the deadline passed.
  std::string ReadUntil(std::string_view text, int deadlineMs = 10'000);
  // The caller hangs up: the master is closed.
  void HangUp();

 private:
  int master_ = -1;
  std::string slavePath_;
};

// The caller answers a whole pass: at the first menu Make, then All files and All areas (the
// BBS's one archiver and one protocol are taken without a question). What the door showed after
// the last key, up to the first menu of the next pass; nullopt when a prompt never came.
std::optional<std::string> ListEverything(PtyPair& pty);

// The default caller's BBS: JOHN SMITH (record 1, ANSI) on COM1 at 38400, the BBS in RG\ with
// its data in RG\DATA\, one area with one file, one archiver and one protocol.
FixtureSet CallerFixture();

// The built door (binary) started in dir with args and the given TOVRAN_ settings (every other
// TOVRAN_ setting of the test's environment is left out); standard input is /dev/null and standard
// output and error go to a log file, so the door has no local console.
class DoorProcess {
 public:
  // standardStreams, when not -1, is the door's standard input and output (a BBS's
  // pseudo-terminal for the door, say, which then becomes its controlling terminal) in place
  // of /dev/null and the log file; standardOutput, when not -1, is its standard output in
  // place of that (two pipes, one each way).
  DoorProcess(const std::string& binary, const std::string& dir,
              const std::map<std::string, std::string>& settings,
              const std::vector<std::string>& args = {}, int standardStreams = -1,
              int standardOutput = -1);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;

  // The exit code once the door has ended, nullopt if it is still running at the deadline
  // (-1 when it died of a signal).
  std::optional<int> WaitForExit(int deadlineMs = 10'000);
  void Signal(int signalNumber);
  pid_t pid() const { return pid_; }
  // What the door wrote to its standard output and error.
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  std::string logPath_;
  std::optional<int> exitCode_;
};

// TOVRAN_DRIVE_<L> for every drive letter the fixture uses, mapped below dir.
std::map<std::string, std::string> DriveSettings(const FixtureSet& set, const std::string& dir);

}  // namespace tovran::testing
