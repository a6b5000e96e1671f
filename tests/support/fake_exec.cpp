// The fake child program services.
#include "support/fake_exec.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/host_dos_exec.h"
#include "platform/files.h"

namespace tovran::testing {
namespace {

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string Slurp(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::string FakeDosExec::ArchiveBytes(std::string_view listing) {
  std::string bytes = "FAKEARC:";
  bytes.append(listing);
  return bytes;
}

std::string FakeDosExec::ProgramProblem(std::string_view program) const {
  const std::string name = Trimmed(program);
  return name.empty() || missing.count(name) != 0 ? "cannot run " + name + ": not found" : "";
}

std::vector<std::string> FakeDosExec::LastCommand() const {
  if (calls.empty() || lastEnding_ == ChildEnding::kNotStarted) return {};
  std::vector<std::string> command{Trimmed(calls.back().program)};
  command.insert(command.end(), calls.back().args.begin(), calls.back().args.end());
  return command;
}

int FakeDosExec::Execute(std::string_view program, std::string_view commandTail, ChildStdio stdio,
                         const std::vector<std::string>& ownPaths, const std::string& bareName) {
  ExecCall call{std::string(program),
                std::string(commandTail),
                SplitCommandTail(commandTail),
                stdio,
                ownPaths,
                bareName};
  calls.push_back(call);
  const std::string name = Trimmed(program);
  if (name.empty() || missing.count(name) != 0) {
    lastExitCode_ = kNotStartedExitCode;
    lastEnding_ = ChildEnding::kNotStarted;
    return DosNumber(kDosFileNotFound);
  }
  if (archivers.count(name) != 0 && call.args.size() >= 2) {
    std::string listing = Slurp(paths_.Resolve(call.args.back()));
    std::ofstream out(paths_.Resolve(call.args[call.args.size() - 2]),
                      std::ios::binary | std::ios::trunc);
    out << ArchiveBytes(listing);
  }
  if (whileRunning) whileRunning(call);
  int code = 0;
  if (!exitCodes.empty()) {
    code = exitCodes.front();
    exitCodes.pop_front();
  } else if (auto it = exitCodeOf.find(name); it != exitCodeOf.end()) {
    code = it->second;
  }
  lastExitCode_ = code & 0xFF;
  lastEnding_ = ChildEnding::kNormal;
  if (auto it = signalOf.find(name); it != signalOf.end()) {
    lastExitCode_ = std::min(kSignalExitBase + it->second, 255);
    lastEnding_ = ChildEnding::kBroken;
  }
  return DosNumber(kDosOk);
}

int FakeDosExec::ResizeMemory(std::uint32_t paragraphs) {
  int index = static_cast<int>(resizes.size());
  resizes.push_back(paragraphs);
  if (index == failResizeCall) return kDosNotEnoughMemory;
  block_ = paragraphs;
  return DosNumber(kDosOk);
}

std::int64_t FakeDosExec::FreeSpace(int drive) {
  if (drive == 0) drive = currentDrive - 'A' + 1;
  if (drive < 1 || drive > 26) return -1;
  auto it = freeSpaceOf.find(drive);
  return it != freeSpaceOf.end() ? it->second : freeSpace;
}

std::uint8_t FakeEms::AllocatePages(std::uint16_t count, std::uint16_t& handle) {
  log.push_back("allocate " + std::to_string(count));
  return FaultEms::AllocatePages(count, handle);
}

std::uint8_t FakeEms::PageFrameSegment(std::uint16_t& segment) {
  log.push_back("frame");
  return FaultEms::PageFrameSegment(segment);
}

std::uint8_t FakeEms::MapPage(std::uint16_t handle, std::uint16_t logicalPage,
                              std::uint8_t physicalPage) {
  log.push_back("map " + std::to_string(logicalPage) + " " + std::to_string(physicalPage));
  return FaultEms::MapPage(handle, logicalPage, physicalPage);
}

std::uint8_t FakeEms::SavePageMap(std::uint16_t handle) {
  log.push_back("save");
  return FaultEms::SavePageMap(handle);
}

std::uint8_t FakeEms::RestorePageMap(std::uint16_t handle) {
  log.push_back("restore");
  return FaultEms::RestorePageMap(handle);
}

std::uint8_t FakeEms::FreePages(std::uint16_t handle) {
  log.push_back("free");
  return FaultEms::FreePages(handle);
}

}  // namespace tovran::testing
