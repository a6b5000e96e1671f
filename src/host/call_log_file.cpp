// Appending the call log's lines.
#include "host/call_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tovran {
namespace {

// A line longer than this is cut: one event never costs the door more than one small write.
constexpr std::size_t kLongestLine = 2048;

}  // namespace

std::string CallLogLine(int year, int month, int day, int hour, int minute, int second, long pid,
                        std::string_view event) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d tovran[%ld] ", year, month, day,
                hour, minute, second, pid);
  std::string line = stamp;
  // One event is one line, whatever its texts hold.
  for (char c : event) {
    if (line.size() + 1 >= kLongestLine) break;
    line.push_back(c == '\n' || c == '\r' ? ' ' : c);
  }
  line.push_back('\n');
  return line;
}

std::string OpenCallLog(const std::string& path, int* fd) {
  // Never through a link planted at the path (it would lead the door's lines into a file of
  // the BBS's), and never waiting: a FIFO without a reader answers at once instead of holding
  // the door in open().
  *fd =
      ::open(path.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (*fd < 0) {
    const int err = errno;
    if (err == ELOOP) return "a symbolic link";
    if (err == ENXIO) return "a FIFO nobody reads";
    return std::strerror(err);
  }
  struct stat st {};
  if (::fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool fifo = S_ISFIFO(st.st_mode);
    ::close(*fd);
    *fd = -1;
    return fifo ? "a FIFO, not a regular file" : "not a regular file";
  }
  return {};
}

void FileCallLog::Write(std::string_view event) {
  if (off_) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line =
      CallLogLine(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<long>(::getpid()), event);
  int fd = -1;
  std::string why = OpenCallLog(path_, &fd);
  if (fd >= 0) {
    // One write with O_APPEND keeps the lines of several nodes whole; a signal that cuts it
    // short is not waited out.
    ssize_t n = ::write(fd, line.data(), line.size());
    if (n < 0)
      why = std::strerror(errno);
    else if (static_cast<std::size_t>(n) != line.size())
      why = std::strerror(ENOSPC);
    ::close(fd);
  }
  if (!why.empty()) {
    off_ = true;
    if (onFailure_) onFailure_(why);
  }
}

}  // namespace tovran
