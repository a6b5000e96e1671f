// Running child programs as DOS does for the door: load and execute with a command tail, the
// door's memory block, the drives' free space and the exit code of the last child.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovran {

// Where a child's standard input and output go.
enum class ChildStdio {
  // The door's own standard input and output; a stream that is the caller's line is replaced
  // by the null device, so nothing a local program prints reaches the caller.
  kConsole,
  // The caller's line as standard input and output (the door's own when no line is open), as
  // a protocol program that drives the line itself expects.
  kCallerLine,
};

// DOS error codes of load and execute besides those of the file services.
constexpr int kDosNotEnoughMemory = 8;
constexpr int kDosBadFormat = 11;

// The exit code kept for a child that could not be started at all, so that asking for the
// last child's exit code never reports an earlier child's success instead.
constexpr int kNotStartedExitCode = 255;
// A child ended by a signal counts as a failure: 128 plus the signal number, at most 255.
constexpr int kSignalExitBase = 128;

// How the last child ended, as DOS tells it beside the exit code: normally, or broken off
// (on the host: ended by a signal), or not started at all.
enum class ChildEnding { kNormal, kBroken, kNotStarted };

// The pieces of a command tail between blanks, as a child gets them for its arguments; empty
// pieces are dropped.
inline std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= tail.size()) {
    std::size_t blank = tail.find(' ', start);
    if (blank == std::string_view::npos) blank = tail.size();
    if (blank > start) pieces.emplace_back(tail.substr(start, blank - start));
    start = blank + 1;
  }
  return pieces;
}

class DosExec {
 public:
  virtual ~DosExec() = default;

  // Loads and runs program with the command tail (at most 126 characters; the caller cuts it)
  // and waits for it. 0 when the program was started (it has ended by now), otherwise the DOS
  // error code: 2 file not found, 5 access denied, 8 not enough memory, 11 bad format.
  // ownPaths are the door's own file names among the tail's arguments, each exactly as it
  // stands there: a host gives the child those as the files the door itself opens by them.
  // bareName, when it is one of ownPaths, is the file the child works on as a DOS program did
  // in the current folder: where it lies there the child gets it by its bare name (so an
  // archive stores the name alone), else by its path. The child runs in the current folder.
  virtual int Execute(std::string_view program, std::string_view commandTail, ChildStdio stdio,
                      const std::vector<std::string>& ownPaths = {},
                      const std::string& bareName = {}) = 0;

  // The size of the door's memory block in 16-byte paragraphs; it cannot fail.
  virtual std::uint32_t MemoryBlockParagraphs() const = 0;
  // Resizes the door's memory block: 0, or a DOS error code on failure (8 when the memory is
  // not there), the block then as it was.
  virtual int ResizeMemory(std::uint32_t paragraphs) = 0;

  // Free bytes on a drive: 0 is the current drive, 1 is A, 2 is B ...; -1 for a drive that
  // does not exist.
  virtual std::int64_t FreeSpace(int drive) = 0;
  // The current drive's letter, "A" to "Z"; it cannot fail.
  virtual char CurrentDrive() = 0;

  // The exit code of the last child, 0 to 255 (0 before any child ran, kNotStartedExitCode
  // after one that could not be started); it cannot fail.
  virtual int LastExitCode() const = 0;

  // Why the last Execute could not start its program, in words for the SysOp (the program and
  // where it was looked for); empty when it started, and when there are no words for it.
  virtual std::string LastProblem() const = 0;
  // How the last child ended (kNormal before any child ran); it cannot fail.
  virtual ChildEnding LastEnding() const = 0;
  // Why program could not be started, as LastProblem would say it, found without starting
  // anything; empty when it would start.
  virtual std::string ProgramProblem(std::string_view program) const = 0;
  // The program and the arguments the last child was given, as the host gave them (its own
  // paths); empty when it was not started.
  virtual std::vector<std::string> LastCommand() const = 0;
  // The last line of more than blanks the last child printed where the door could read it
  // (its console), for the SysOp to learn why it failed; empty for none.
  virtual std::string LastOutputLine() const = 0;
};

}  // namespace tovran
