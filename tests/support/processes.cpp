// The processes a run left, read from /proc.
#include "support/processes.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tovran::testing {
namespace {

struct ProcessStat {
  bool read = false;
  char state = '?';
  long group = 0;
  long session = 0;
};

// The fields after the command's name, which may itself hold blanks and parentheses.
ProcessStat ReadStat(const std::string& pid) {
  ProcessStat st;
  std::ifstream in("/proc/" + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(") ");
  if (close == std::string::npos) return st;
  std::istringstream fields(text.substr(close + 2));
  long parent = 0;
  if (fields >> st.state >> parent >> st.group >> st.session) st.read = true;
  return st;
}

}  // namespace

bool ProcessGone(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  ProcessStat st = ReadStat(std::to_string(pid));
  return st.read && st.state == 'Z';
}

std::vector<pid_t> LiveProcessesOf(pid_t id) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessStat st = ReadStat(name);
    if (st.read && st.state != 'Z' && (st.group == id || st.session == id))
      found.push_back(static_cast<pid_t>(std::atol(name.c_str())));
  }
  return found;
}

}  // namespace tovran::testing
