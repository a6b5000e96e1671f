// Fakes of the child program services for door runs: a DosExec that records every program it
// is asked to run and answers with scripted exit codes (and can make the archive as an
// archiver would), and an expanded memory that logs its calls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "emulated/ems_emulated.h"
#include "platform/dos_exec.h"
#include "platform/dos_paths.h"
#include "support/fault_ems.h"

namespace tovran::testing {

struct ExecCall {
  std::string program;            // as the door passed it
  std::string tail;               // the command tail as the door passed it
  std::vector<std::string> args;  // the tail split at blanks
  ChildStdio stdio = ChildStdio::kConsole;
  std::vector<std::string> ownPaths;  // the door's own files among the arguments
  std::string bareName;  // the one given by its bare name where it lies in the current folder
};

class FakeDosExec : public DosExec {
 public:
  explicit FakeDosExec(const DosPaths& paths) : paths_(paths) {}

  // Programs are named as the door passes them, without surrounding blanks.
  std::set<std::string> missing;          // not found: error 2
  std::set<std::string> archivers;        // write the archive named by the next-to-last
                                          // argument, from the listing named by the last
  std::map<std::string, int> exitCodeOf;  // a program's exit code (0 otherwise)
  std::deque<int> exitCodes;              // taken in order before exitCodeOf, one per run
  std::map<std::string, int> signalOf;    // a program ended by this signal (after its work)
  std::function<void(const ExecCall&)> whileRunning;  // looks at the world as the child sees it

  std::map<int, std::int64_t> freeSpaceOf;  // by drive number (1 = A)
  std::int64_t freeSpace = 1LL << 30;       // any other existing drive
  char currentDrive = 'C';
  int failResizeCall = -1;        // this resize call (counted from 0) fails
  std::string notStartedProblem;  // what LastProblem says after a program that was not found

  std::vector<ExecCall> calls;
  std::vector<std::uint32_t> resizes;

  int Execute(std::string_view program, std::string_view commandTail, ChildStdio stdio,
              const std::vector<std::string>& ownPaths, const std::string& bareName) override;
  std::uint32_t MemoryBlockParagraphs() const override { return block_; }
  int ResizeMemory(std::uint32_t paragraphs) override;
  std::int64_t FreeSpace(int drive) override;
  char CurrentDrive() override { return currentDrive; }
  int LastExitCode() const override { return lastExitCode_; }
  ChildEnding LastEnding() const override { return lastEnding_; }
  std::string LastProblem() const override {
    return lastEnding_ == ChildEnding::kNotStarted ? notStartedProblem : std::string();
  }
  std::vector<std::string> LastCommand() const override;
  std::string ProgramProblem(std::string_view program) const override;
  std::string LastOutputLine() const override { return outputLine; }
  std::string outputLine;  // what every child of this fake printed last

  // The bytes an archiver of this fake writes for a listing.
  static std::string ArchiveBytes(std::string_view listing);

 private:
  const DosPaths& paths_;
  std::uint32_t block_ = 0x9000;
  int lastExitCode_ = 0;
  ChildEnding lastEnding_ = ChildEnding::kNormal;
};

// The emulated expanded memory with a log of the door's calls ("allocate 2", "frame",
// "map 0 0", "save", "restore", "free").
class FakeEms : public FaultEms {
 public:
  using FaultEms::FaultEms;
  std::vector<std::string> log;

  std::uint8_t AllocatePages(std::uint16_t count, std::uint16_t& handle) override;
  std::uint8_t PageFrameSegment(std::uint16_t& segment) override;
  std::uint8_t MapPage(std::uint16_t handle, std::uint16_t logicalPage,
                       std::uint8_t physicalPage) override;
  std::uint8_t SavePageMap(std::uint16_t handle) override;
  std::uint8_t RestorePageMap(std::uint16_t handle) override;
  std::uint8_t FreePages(std::uint16_t handle) override;
};

}  // namespace tovran::testing
