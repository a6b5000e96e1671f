// Writing the SysOp's messages to standard error, each in one write so lines stay whole.
#include "platform/standard_error.h"

#include <cstdio>
#include <string>

namespace tovran {

void TellOnStandardError(std::string_view text) {
  LineOnStandardError("tovran: " + std::string(text));
}

void LineOnStandardError(std::string_view line) {
  std::string whole(line);
  whole.push_back('\n');
  std::fputs(whole.c_str(), stderr);
}

}  // namespace tovran
