// The stand-in programs of the build (the archiver and protocol doubles) on the search path, as
// a SysOp's archiver is found there; for test suites, which know their build folder.
#pragma once

#include <cstdlib>
#include <string>

namespace tovran::testing {

inline void PutToolsOnPath() {
  static bool done = false;
  if (done) return;
  const char* path = std::getenv("PATH");
  std::string value = std::string(TOVRAN_BUILD_DIR) + ":" + (path ? path : "/usr/bin:/bin");
  ::setenv("PATH", value.c_str(), 1);
  done = true;
}

}  // namespace tovran::testing
