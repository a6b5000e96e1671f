// The door's command line: the positional parameters (/S and its date), the options door
// kits take from a BBS (-D drop file, -N node, -H line descriptor, -T telnet on that line),
// and the SysOp's listing's other forms (--html, --json).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovran {

// The highest node number and line descriptor the options take.
constexpr std::int32_t kMaxNodeNumber = 65535;
constexpr std::int32_t kMaxLineDescriptor = 65535;
// The longest drop file path -D takes.
constexpr std::size_t kMaxDropFilePath = 255;

struct CommandLine {
  // The parameters that are not options, in order: the mode parameter and the SysOp's date.
  std::vector<std::string> parameters;
  std::optional<std::string> dropFile;     // -D
  std::optional<std::int32_t> node;        // -N
  std::optional<std::int32_t> lineHandle;  // -H
  bool telnet = false;                     // -T
  std::optional<std::string> htmlPath;     // --html: the listing as a web page
  std::optional<std::string> jsonPath;     // --json: the listing as a JSON document
  // Why the command line cannot be used, naming the option; empty when it can.
  std::string error;
};

// Takes the options out of args (the parameters after the program's name). An option is "-"
// and one of the letters D, N, H, T in either case, with its value in the same parameter
// (-N2) or in the next (-N 2); everything else, "-06/15/92" and "/S" among it, is a
// parameter. "--html" and "--json" take a file's path in the next parameter or after "="
// (--html=FILE), a path that does not begin with "-", and belong to a /S run only.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tovran
