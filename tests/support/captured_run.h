// A program run to its end with its standard output and error collected: the built tools and
// the door as a SysOp runs them from a shell.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tovran::testing {

struct CapturedRun {
  int exitCode = -1;  // -1 when it could not be started or died of a signal
  std::string out;
  std::string err;
};

// Runs program with args in directory (empty: the test's own), standard input /dev/null,
// with the test's environment changed by settings (a name mapped to an empty value is removed).
// A run that takes longer than deadlineMs is killed.
CapturedRun RunCaptured(const std::string& program, const std::vector<std::string>& args,
                        const std::string& directory = "",
                        const std::map<std::string, std::string>& settings = {},
                        int deadlineMs = 30'000);

}  // namespace tovran::testing
