// Reading the report of tools/child_probe: the arguments a child program received.
#pragma once

#include <string>
#include <vector>

namespace tovran::testing {

// The "arg=" lines of the probe's report, in order.
inline std::vector<std::string> ReportArgs(const std::string& report) {
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at < report.size()) {
    std::size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(at, end - at);
    if (line.rfind("arg=", 0) == 0) args.push_back(line.substr(4));
    at = end + 1;
  }
  return args;
}

}  // namespace tovran::testing
