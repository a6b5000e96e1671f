// Expected texts written with "DIR" where the board's folder goes, for tests whose board lives
// in a temporary folder.
#pragma once

#include <string>

namespace tovran::testing {

// "DIR" stands for the board's folder, except as a file's extension (".DIR").
inline std::string WithDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at)) {
    if (at > 0 && text[at - 1] == '.') {
      at += 3;
      continue;
    }
    text.replace(at, 3, dir);
    at += dir.size();
  }
  return text;
}

}  // namespace tovran::testing
