// Appending the call log's lines.
#include "host/call_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tovran {

std::string CallLogLine(int year, int month, int day, int hour, int minute, int second, long pid,
                        std::string_view event) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d tovran[%ld] ", year, month, day,
                hour, minute, second, pid);
  std::string line = stamp;
  // One event is one line, whatever its texts hold.
  for (char c : event) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
  line.push_back('\n');
  return line;
}

void FileCallLog::Write(std::string_view event) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line =
      CallLogLine(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<long>(::getpid()), event);
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  int err = 0;
  if (fd < 0) {
    err = errno;
  } else {
    // One write with O_APPEND keeps the lines of several nodes whole.
    ssize_t n;
    do {
      n = ::write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0)
      err = errno;
    else if (static_cast<std::size_t>(n) != line.size())
      err = ENOSPC;
    ::close(fd);
  }
  if (err != 0 && !failed_) {
    failed_ = true;
    if (onFirstFailure_) onFirstFailure_("TOVRAN_LOG " + path_ + ": " + std::strerror(err));
  }
}

}  // namespace tovran
