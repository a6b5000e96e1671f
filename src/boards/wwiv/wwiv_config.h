// WWIV 5's JSON configuration: config.json's data folder and dirs.json's directories, in
// the order WWIV keeps them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovran {

struct WwivDirectory {
  std::string name;      // may hold heart or pipe colour codes
  std::string fileName;  // the .dir/.ext base name below the data folder
  std::string path;      // where the files themselves lie
  std::string acs;       // an expression over user.* facts; empty lets everyone in
  unsigned mask = 0;
};

// A configuration file that is not the JSON WWIV writes; what() says what is wrong.
class WwivConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// config.json: {"version": N, "config": {"datadir": ..., ...}}. The data folder as written.
std::string WwivDataDirectory(std::string_view configJson);
// dirs.json: {"version": N, "dirs": [{"name", "filename", "path", "acs", ...}, ...]}.
std::vector<WwivDirectory> WwivDirectories(std::string_view dirsJson);

}  // namespace tovran
